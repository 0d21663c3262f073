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

}  // namespace engine
