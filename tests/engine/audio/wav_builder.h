/*
 * Assembles a RIFF/WAVE file in a string. A WavLayout describes the headers, the sample helpers
 * turn numbers into little-endian payload bytes, and MakeWav joins the two. Header fields are
 * written as given, without being checked against each other or the payload, so a caller can
 * describe a file that contradicts itself.
 */
#pragma once
// Builds WAV files byte by byte, so tests can make exactly the file they need (odd chunks, lies in sizes).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiotest {

// Keeps just the low 16 bits, low byte first: 0x12345 appends 45 23.
inline void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The defaults describe 8 kHz mono 16-bit PCM. The setters return the object itself so calls can
// be chained; on a temporary that reference dies with the full expression, so copy it or pass it
// on at once.
struct WavLayout {
    std::uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    std::uint16_t subTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::int64_t blockAlign = -1;        // -1: the right value
    std::string extraChunkBeforeData;    // a whole chunk, header included
    std::int64_t claimedDataBytes = -1;  // -1: the real count

    WavLayout& Tag(std::uint16_t v) { return tag = v, *this; }
    WavLayout& SubTag(std::uint16_t v) { return subTag = v, *this; }
    WavLayout& Channels(std::uint16_t v) { return channels = v, *this; }
    WavLayout& Rate(std::uint32_t v) { return rate = v, *this; }
    WavLayout& Bits(std::uint16_t v) { return bits = v, *this; }
    WavLayout& BlockAlign(std::int64_t v) { return blockAlign = v, *this; }
    WavLayout& ExtraChunk(std::string v) { return extraChunkBeforeData = std::move(v), *this; }
    WavLayout& ClaimedDataBytes(std::int64_t v) { return claimedDataBytes = v, *this; }
};

// `payload` holds the sample bytes as they go into the data chunk.
inline std::string MakeWav(const WavLayout& s, const std::string& payload) {
    std::string fmt;
    Put16(fmt, s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Two channels of 16 bits give 2 * 2 = 4. The division rounds down, so 12 bits count as one
    // byte.
    const std::uint32_t align =
        s.blockAlign >= 0 ? static_cast<std::uint32_t>(s.blockAlign) : s.channels * (s.bits / 8u);
    // The byte rate follows an overridden block size too: 8000 * 3 = 24000.
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    if (s.tag == 0xFFFE) {
        // 22 is the size of what follows: 2 bytes of valid bits, 4 of channel mask, 16 of
        // subformat.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, s.channels == 2 ? 3 : 4);
        Put16(fmt, s.subTag);
        // The explicit length matters: the literal starts with a zero byte and would otherwise
        // become an empty string.
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += s.extraChunkBeforeData;
    body += "data";
    Put32(body, s.claimedDataBytes >= 0 ? static_cast<std::uint32_t>(s.claimedDataBytes)
                                        : static_cast<std::uint32_t>(payload.size()));
    body += payload;
    std::string out = "RIFF";
    // Counts from "WAVE" on and stays the real size, even when the data chunk's claim is false.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

inline std::string Pcm16(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (std::int16_t v : samples) {
        Put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

inline std::string Float32(const std::vector<float>& samples) {
    std::string out;
    for (float f : samples) {
        std::uint32_t u;
        // Copies the bits without an aliasing cast: 1.0f becomes 0x3F800000.
        std::memcpy(&u, &f, sizeof u);
        Put32(out, u);
    }
    return out;
}

// A mono 16-bit clip of `frames` frames of a square-ish wave at `rate`.
inline std::string TestTone(std::uint32_t rate, std::size_t frames) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The level flips every 8 frames, so a period is 16 frames: 500 Hz at a rate of 8000.
        samples[i] = static_cast<std::int16_t>((i / 8) % 2 ? 12000 : -12000);
    }
    WavLayout layout;
    layout.rate = rate;
    return MakeWav(layout, Pcm16(samples));
}

}  // namespace audiotest
