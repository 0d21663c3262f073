#pragma once
// RIFF WAVE reading: integer PCM of 8, 16, 24 or 32 bits and float PCM of 32 or 64 bits, plain or in the
// extensible format, mono or stereo. Samples come out as floats in [-1, 1], interleaved.
//
// Input is treated as untrusted: every size is checked against the bytes present, a data chunk that
// claims more than the file holds (a recording cut short) is read as far as it goes, and anything else
// malformed gives none with a reason.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WavData {
    int sampleRate = 0;  // frames per second
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::vector<float> samples;  // interleaved

    std::size_t FrameCount() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Parses a whole file's bytes. On failure returns none and sets `error`.
std::optional<WavData> ParseWav(std::string_view bytes, std::string& error);

}  // namespace engine
