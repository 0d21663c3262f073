/*
 * Turns the bytes of a RIFF WAVE file into interleaved float samples. ParseWav walks the chunks,
 * taking the format from one and the position and size of the samples from another, and checks the
 * format only after the walk, since the two may come in either order. Those checks must pass
 * before any sample is read: the sizes used for decoding rely on them. 16-bit PCM then goes
 * through a loop of its own, and the other formats through ReadSample.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/format.h"

namespace engine {
namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int MAX_CHANNELS = 2;
constexpr std::uint32_t MAX_SAMPLE_RATE = 768000;  // frames per second

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Expects bits / 8 readable bytes at p and a size that ParseWav has accepted: for floats, whatever
// is not 32 is read as 64, and for integers the default case is 32.
float ReadSample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            std::uint32_t u = U32(p);
            float f;
            std::memcpy(&f, &u, sizeof f);
            return f;
        }
        std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &u, sizeof d);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8:
            // 0 gives -1, 128 gives 0 and 255 gives about 0.992.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // 8-bit PCM is unsigned
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word so that the shift back down by 8 copies
            // the sign: FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24) >>
                             8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            // Goes through double, which holds every 32-bit integer exactly, so rounding happens
            // once, in the final cast.
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
    }
}

}  // namespace

std::optional<WavData> ParseWav(std::string_view bytes, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // The size test comes first, so the comparisons do not read past a short input.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }

    bool haveFormat = false;
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;

    std::size_t at = 12;
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const std::size_t claimed = U32(chunk + 4);
        const std::size_t body = at + 8;
        // Cannot wrap below zero, as the loop condition guarantees body <= size.
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk, so a shorter one is refused.
            if (claimed < 16 || claimed > available) {
                error = "the format chunk is truncated";
                return std::nullopt;
            }
            const unsigned char* f = data + body;
            tag = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            if (tag == FORMAT_EXTENSIBLE) {
                if (claimed < 40) {
                    error = "the extensible format chunk is truncated";
                    return std::nullopt;
                }
                tag = U16(f + 24);  // the sub-format GUID starts with the plain format tag
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            // A writer that stopped early leaves a size it never reached (often 0 or 0xFFFFFFFF).
            sampleBytes = claimed <= available && claimed != 0 ? claimed : available;
            // If the samples came first, the walk goes on in search of the format.
            if (haveFormat) {
                break;
            }
        }
        // Nothing can follow a chunk that runs past the end; stopping here also keeps the sum
        // below from overflowing.
        if (claimed > available) {
            break;
        }
        // A chunk of 5 bytes is followed by one padding byte, so the next header starts 6 bytes
        // after body.
        at = body + claimed + (claimed & 1);  // chunks are padded to even sizes
    }

    if (!haveFormat) {
        error = "no format chunk";
        return std::nullopt;
    }
    if (samples == nullptr) {
        error = "no data chunk";
        return std::nullopt;
    }
    const bool isFloat = tag == FORMAT_FLOAT;
    if (tag != FORMAT_PCM && !isFloat) {
        error = Format("unsupported sample format {0} (PCM and float are read)", tag);
        return std::nullopt;
    }
    // Only whole-byte sizes pass, which makes bits / 8 below exact.
    const bool bitsOk =
        isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) {
        error = Format("unsupported sample size of {0} bits", bits);
        return std::nullopt;
    }
    if (channels < 1 || channels > MAX_CHANNELS) {
        error = Format("{0} channels (mono and stereo are read)", channels);
        return std::nullopt;
    }
    if (rate == 0 || rate > MAX_SAMPLE_RATE) {
        error = Format("sample rate {0} is out of range", rate);
        return std::nullopt;
    }
    const std::size_t bytesPerSample = bits / 8u;
    // 16-bit stereo needs 2 * 2 = 4. A match also proves blockAlign is not zero, as the division
    // into frames requires.
    if (blockAlign != bytesPerSample * channels) {
        error = Format("block size {0} does not match {1} channels of {2} bits", blockAlign, channels, bits);
        return std::nullopt;
    }

    WavData out;
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.bitsPerSample = bits;
    out.isFloat = isFloat;
    // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame give 2 frames. This
    // keeps the loops below within the data. No data at all gives an empty result, not an error.
    const std::size_t frames = sampleBytes / blockAlign;
    out.samples.resize(frames * channels);
    if (!isFloat && bits == 16) {
        // The common case, kept to a loop the compiler vectorises: a long music file otherwise costs a
        // frame's worth of time. Every 16-bit value is already within [-1, 1).
        float* to = out.samples.data();
        // Must give the same values as the 16-bit case in ReadSample: -32768 becomes -1 and 16384
        // becomes 0.5.
        for (std::size_t i = 0; i < out.samples.size(); ++i) {
            to[i] = static_cast<float>(static_cast<std::int16_t>(U16(samples + 2 * i))) / 32768.0f;
        }
        return out;
    }
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        const float v = ReadSample(samples + i * bytesPerSample, bits, isFloat);
        // Float files may hold anything; NaN and overs would reach the mixer as noise.
        out.samples[i] = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    }
    return out;
}

}  // namespace engine
