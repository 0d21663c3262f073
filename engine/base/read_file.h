#pragma once
// Reads a whole file in one sized read: a character-by-character stream read of a long sound or tile took
// several times as long, paid in the frame that asked for it.
//
//   std::string bytes, error;
//   if (!ReadWholeFile(path, bytes, error)) Log::Error(error);

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The file's bytes into `out` (replacing what it held). False, with `error` naming the file and the
// reason, when it cannot be opened or read; `out` is then empty.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error);
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::string& error);
// The same for a path given as text (one built in a reused buffer, as a tile decoder does): no path
// object is made, so a read into a buffer that has grown allocates nothing.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace engine
