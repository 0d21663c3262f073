/*
 * Turns float samples into a 16-bit WAV file that appears at its path only once complete. Both
 * WriteWav overloads wrap their buffers as an array of channel pointers and hand it to Write,
 * which builds the whole file in memory, saves it under a temporary name and renames it. Failures
 * go to stderr and return false.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "sounds.h"

namespace synth {
namespace {

// Low byte first, as WAV requires: 0x1234 is stored as 34 12.
void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

bool Write(const std::string& path, const float* const* channels, int channelCount, std::size_t frames) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channelCount * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header, so 44 header bytes count as 36.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // integer PCM
    Put16(out, static_cast<std::uint16_t>(channelCount));
    Put32(out, SAMPLE_RATE);
    Put32(out, static_cast<std::uint32_t>(SAMPLE_RATE * channelCount * 2));
    Put16(out, static_cast<std::uint16_t>(channelCount * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channelCount; ++c) {
            // Without the clamp, 1.5 would scale to about 49150, beyond the int16 range.
            const float s = std::clamp(channels[c][i], -1.0f, 1.0f);
            Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
        }
    }

    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "sound_synth: cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    // The rename runs only after both succeed, so a failed write leaves an existing target
    // untouched.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "sound_synth: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteWav(const std::string& path, const Buffer& mono) {
    const float* channels[] = {mono.data()};
    return Write(path, channels, 1, mono.size());
}

bool WriteWav(const std::string& path, const Stereo& stereo) {
    const float* channels[] = {stereo.left.data(), stereo.right.data()};
    return Write(path, channels, 2, stereo.Frames());
}

}  // namespace synth
