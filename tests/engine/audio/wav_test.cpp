/*
 * Feeds ParseWav byte strings made in memory and checks what comes back: samples as floats from -1
 * to 1 with their rate and channel count, or a refusal with its exact wording. Readable input
 * covers the sample formats, stereo, foreign chunks, false data sizes and out-of-range floats. A
 * last table goes through files that must be refused.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/audio/wav_builder.h"

namespace engine {
namespace {

using audiotest::Float32;
using audiotest::MakeWav;
using audiotest::Pcm16;
using audiotest::Put16;
using audiotest::Put32;
using audiotest::WavLayout;

// The payloads encode -1, 0 and 0.5 in their own formats, so one set of expectations serves them
// all. In 16 bits 0.5 is 16384 / 32768; in 8 bits, where silence is 0x80, it is (0xC0 - 0x80) /
// 128.
TEST(WavTest, ReadsEverySampleFormatToTheSameValues) {
    struct Case {
        const char* name;
        WavLayout layout;
        std::string payload;
    };
    std::string pcm24, pcm32, float64;
    for (std::int32_t v : {-8388608, 0, 4194304}) {  // -1, 0, 0.5 at 24 bits
        // Takes the low three bytes of the two's complement value: -8388608 is 0xFF800000 and
        // becomes 00 00 80.
        pcm24.push_back(static_cast<char>(v & 0xFF));
        pcm24.push_back(static_cast<char>((v >> 8) & 0xFF));
        pcm24.push_back(static_cast<char>((v >> 16) & 0xFF));
    }
    for (std::uint32_t v : {0x80000000u, 0u, 0x40000000u}) {
        Put32(pcm32, v);
    }
    for (double d : {-1.0, 0.0, 0.5}) {
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        // The low word goes first, which makes the eight bytes one little-endian double.
        Put32(float64, static_cast<std::uint32_t>(u));
        Put32(float64, static_cast<std::uint32_t>(u >> 32));
    }
    // The 8-bit payload needs its explicit length because its first byte is zero.
    const Case cases[] = {
        {"8-bit", WavLayout().Bits(8), std::string("\x00\x80\xC0", 3)},
        {"16-bit", WavLayout(), Pcm16({-32768, 0, 16384})},
        {"24-bit", WavLayout().Bits(24), pcm24},
        {"32-bit", WavLayout().Bits(32), pcm32},
        {"float", WavLayout().Tag(3).Bits(32), Float32({-1.0f, 0.0f, 0.5f})},
        {"double", WavLayout().Tag(3).Bits(64), float64},
        {"extensible float", WavLayout().Tag(0xFFFE).SubTag(3).Bits(32), Float32({-1.0f, 0.0f, 0.5f})},
        {"extensible PCM", WavLayout().Tag(0xFFFE).SubTag(1).Bits(16), Pcm16({-32768, 0, 16384})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto wav = ParseWav(MakeWav(c.layout, c.payload), error);
        // Stops the test here, since the lines below dereference the result; the size check
        // further down guards the indexing in the same way.
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->sampleRate, 8000);
        EXPECT_EQ(wav->channels, 1);
        ASSERT_EQ(wav->samples.size(), 3u);
        EXPECT_FLOAT_EQ(wav->samples[0], -1.0f);
        EXPECT_FLOAT_EQ(wav->samples[1], 0.0f);
        EXPECT_FLOAT_EQ(wav->samples[2], 0.5f);
    }
}

// Four samples over two channels are two frames. The opposite signs show that the left sample
// comes first and that the channels are not mixed.
TEST(WavTest, StereoIsInterleavedAndCountedInFrames) {
    std::string error;
    auto wav = ParseWav(MakeWav(WavLayout().Channels(2).Rate(44100), Pcm16({100, -100, 200, -200})), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_EQ(wav->FrameCount(), 2u);
    EXPECT_GT(wav->samples[0], 0.0f);
    EXPECT_LT(wav->samples[1], 0.0f);
}

TEST(WavTest, SkipsOtherChunksIncludingOddSizedOnes) {
    std::string list = "LIST";
    // The size field says 3 and leaves out the pad byte. A reader that moved on by 3 would take
    // the pad as the start of the next chunk's name and miss "data".
    Put32(list, 3);
    list += "abc";
    list.push_back('\0');  // the pad byte of an odd chunk
    std::string error;
    auto wav = ParseWav(MakeWav(WavLayout().ExtraChunk(list), Pcm16({1000, 2000})), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->samples.size(), 2u);
}

TEST(WavTest, ADataChunkThatClaimsTooMuchIsReadAsFarAsItGoes) {
    // A recording that stopped early: 0, or a size beyond the end of the file.
    for (std::int64_t claimed : {std::int64_t{0}, std::int64_t{1000}, std::int64_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(claimed);
        std::string error;
        // The payload is 7 bytes, three samples and a stray one. The claim changes just the size
        // field, and being 64 bits wide it keeps 0xFFFFFFFF apart from the -1 that asks for the
        // real count.
        auto wav = ParseWav(MakeWav(WavLayout().ClaimedDataBytes(claimed), Pcm16({1, 2, 3}) + "x"), error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->samples.size(), 3u);  // the odd byte is not half a sample
    }
}

TEST(WavTest, FloatSamplesOutsideTheRangeAreClampedAndNaNIsSilence) {
    std::string error;
    auto wav = ParseWav(
        MakeWav(WavLayout().Tag(3).Bits(32), Float32({4.0f, -9.0f, std::numeric_limits<float>::quiet_NaN(),
                                                      std::numeric_limits<float>::infinity()})),
        error);
    ASSERT_TRUE(wav) << error;
    // An exact comparison works as the NaN check too: a NaN left in the samples would equal
    // nothing, itself included.
    EXPECT_EQ(wav->samples, (std::vector<float>{1.0f, -1.0f, 0.0f, 1.0f}));
}

TEST(WavTest, MalformedFilesAreRefusedWithAReason) {
    std::string shortFmt = "RIFF";
    Put32(shortFmt, 16);
    shortFmt += "WAVEfmt ";
    // The chunk promises 16 bytes, but 3 follow.
    Put32(shortFmt, 16);
    shortFmt += "abc";
    std::string noData = MakeWav(WavLayout(), "");
    // With an empty payload the file is 44 bytes, the last 8 being "data" and its size; 36 remain.
    noData = noData.substr(0, noData.size() - 8);  // drop the data chunk's header
    // The 12-bit row sets its block size to 2 because the builder would derive 1 from 12 / 8.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"another RIFF", std::string("RIFF\x04\0\0\0AVI ", 12), "not a RIFF WAVE file"},
        {"truncated format", shortFmt, "the format chunk is truncated"},
        {"no data", noData, "no data chunk"},
        {"compressed", MakeWav(WavLayout().Tag(2), Pcm16({0})),
         "unsupported sample format 2 (PCM and float are read)"},
        {"12-bit", MakeWav(WavLayout().Bits(12).BlockAlign(2), Pcm16({0})),
         "unsupported sample size of 12 bits"},
        {"three channels", MakeWav(WavLayout().Channels(3), Pcm16({0, 0, 0})),
         "3 channels (mono and stereo are read)"},
        {"no rate", MakeWav(WavLayout().Rate(0), Pcm16({0})), "sample rate 0 is out of range"},
        {"bad block", MakeWav(WavLayout().BlockAlign(3), Pcm16({0})),
         "block size 3 does not match 1 channels of 16 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
}  // namespace engine
