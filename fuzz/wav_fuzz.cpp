// Arbitrary bytes as a WAV file: the reader must never crash or read past the input, and whatever it
// accepts must be a whole number of frames of mono or stereo samples in [-1, 1] at a sane rate.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/wav.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "wav invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so AddressSanitizer sees any read beyond the input.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto wav = engine::ParseWav(std::string_view(bytes), error);
    if (!wav) {
        Require(!error.empty(), "a refusal says why");
        return 0;
    }
    Require(wav->channels == 1 || wav->channels == 2, "mono or stereo");
    Require(wav->sampleRate > 0 && wav->sampleRate <= 768000, "a sane rate");
    Require(wav->samples.size() % static_cast<std::size_t>(wav->channels) == 0, "whole frames");
    Require(wav->samples.size() * static_cast<std::size_t>(wav->bitsPerSample / 8) <= size,
            "no more than the input");
    for (float s : wav->samples) {
        Require(!std::isnan(s) && s >= -1.0f && s <= 1.0f, "samples in [-1, 1]");
    }
    return 0;
}
