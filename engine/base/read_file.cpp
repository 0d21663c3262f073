/*
 * Loads a file's bytes into a string or a byte vector; the public overloads differ only in path
 * and buffer type and share ReadInto. It sizes the buffer from the file's reported length, then
 * reads until a short count marks the end or an error.
 */
#include "engine/base/read_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/base/format.h"

namespace engine {

namespace {

template <typename Buffer>
bool ReadInto(const char* path, Buffer& out, std::string& error) {
    out.clear();
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        error = Format("cannot open '{0}': {1}", path, std::strerror(errno));
        return false;
    }
    // The size is a hint: a file that grows or shrinks meanwhile is still read to its end.
    struct stat info {};
    // If the size is unavailable or too large, nothing is reserved and the loop grows the buffer
    // itself.
    if (::fstat(::fileno(f), &info) == 0 && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) < std::numeric_limits<std::size_t>::max() / 2) {
        out.reserve(static_cast<std::size_t>(info.st_size) +
                    1);  // one byte over: the first read sees the end
    }
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t used = 0;
    for (;;) {
        // A 1,000,000 byte file offers room for at least 1,000,001, so one short read finishes it.
        std::size_t room = std::max(kChunk, out.capacity() - used);
        out.resize(used + room);
        std::size_t got = std::fread(out.data() + used, 1, room, f);
        used += got;
        if (got < room) {
            break;
        }
    }
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno.
    const int code = errno;
    std::fclose(f);
    // Drops the tail that was resized for but not filled.
    out.resize(used);
    if (failed) {
        out.clear();
        error = Format("cannot read '{0}': {1}", path, std::strerror(code));
        return false;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    return ReadInto(path.c_str(), out, error);
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::string& error) {
    return ReadInto(path.c_str(), out, error);
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out, std::string& error) {
    return ReadInto(path, out, error);
}

}  // namespace engine
