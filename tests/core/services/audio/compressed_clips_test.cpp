// The game's clips as it plays them: each compressed copy the build encodes, decoded by the engine's loader,
// against the synthesiser's WAV it came from; and damaged compressed files refused with a line, not a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/ogg.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "support/test_env.h"

namespace audiotest {
namespace {

struct Loudness {
    float peak = 0;
    double rms = 0;
};

Loudness Measure(const std::vector<float>& samples) {
    Loudness l;
    double sum = 0;
    for (float s : samples) {
        l.peak = std::max(l.peak, std::fabs(s));
        sum += static_cast<double>(s) * s;
    }
    l.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return l;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompressedClipsTest, EachClipSoundsLikeItsSourceInLengthRateAndLoudness) {
    for (const char* name : {"main_music", "tap", "tap_switcher", "cat_click_1", "cat_click_2", "cat_click_3",
                             "cat_click_4", "cat_click_5", "cat_click_6", "cat_click_7"}) {
        SCOPED_TRACE(name);
        auto source = engine::AudioClip::Load(std::string("Sounds/") + name + ".wav");
        auto played = engine::AudioClip::Load(std::string("Sounds/") + name + ".ogg");
        ASSERT_TRUE(source && played) << "the build writes both into assets/Sounds";
        EXPECT_EQ(played->Name(), name);
        EXPECT_EQ(played->SampleRate(), source->SampleRate());
        EXPECT_EQ(played->Channels(), source->Channels());
        // A looped clip that grew or shrank would tick at its seam; a millisecond is below hearing.
        EXPECT_NEAR(played->Length(), source->Length(), 0.001f);
        const Loudness a = Measure(source->Samples()), b = Measure(played->Samples());
        EXPECT_NEAR(b.peak, a.peak, 0.05f + 0.05f * a.peak);
        // A short click loses a little of its top octave to the encoder; 5% is under half a decibel.
        EXPECT_NEAR(b.rms, a.rms, 0.05 * a.rms);
        // An extensionless name plays the compressed copy.
        auto byName = engine::AudioClip::Load(std::string("Sounds/") + name);
        ASSERT_TRUE(byName);
        EXPECT_EQ(byName->Samples(), played->Samples());
    }
}

// The two ways a load spreads the music's decoding (a thread of its own, or slices where there are no
// threads) give the samples a load at once gives.
TEST(CompressedClipsTest, TheMusicDecodedInStepsOrSlicesIsTheMusicDecodedAtOnce) {
    auto atOnce = engine::AudioClip::Load("Sounds/main_music.ogg");
    ASSERT_TRUE(atOnce);
    struct Mode {
        bool besideFrames;
        int fewestSteps;  // read, decode (as many as it takes), upload
    };
    for (const Mode mode : {Mode{false, 3}, Mode{true, 3}}) {
        SCOPED_TRACE(mode.besideFrames ? "beside the frames" : "in a step");
        engine::AudioClipLoad::SetDecodeBesideFrames(mode.besideFrames);
        engine::AudioClipLoad load("Sounds/main_music.ogg");
        int steps = 1;
        while (load.Step()) {
            ++steps;
        }
        engine::AudioClipLoad::SetDecodeBesideFrames(false);
        ASSERT_TRUE(load.Clip());
        if (mode.besideFrames) {
            EXPECT_GE(steps, mode.fewestSteps);
        } else {
            EXPECT_EQ(steps, mode.fewestSteps) << "the same steps every run";
        }
        EXPECT_EQ(load.Clip()->Samples(), atOnce->Samples());
    }

    const std::string bytes = ReadBytes(engine::Resources::Shared().Root() / "Sounds/main_music.ogg");
    engine::OggDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(bytes, error)) << error;
    int slices = 0;
    while (decoder.DecodeFor(0.0)) {  // one decoder call a slice
        ++slices;
    }
    EXPECT_GT(slices, 100);
    auto sliced = decoder.Finish(error);
    ASSERT_TRUE(sliced) << error;
    EXPECT_EQ(sliced->samples, atOnce->Samples());
}

TEST(CompressedClipsTest, DamagedCompressedClipsAreRefusedWithALineOrReadAsFarAsTheyGo) {
    const std::string music = ReadBytes(engine::Resources::Shared().Root() / "Sounds/cat_click_1.ogg");
    ASSERT_GT(music.size(), 4096u);
    std::string flipped = music;
    for (std::size_t i = flipped.size() / 2; i < flipped.size(); i += 97) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    }
    std::string badSetup = music;
    for (std::size_t i = 100; i < 3000; i += 7) {
        badSetup[i] = static_cast<char>(badSetup[i] ^ 0xFF);
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;  // else read as far as it goes
    };
    const Case cases[] = {
        {"empty", "", true},
        {"only the capture pattern", "OggS", true},
        {"cut inside its headers", music.substr(0, 200), true},
        {"an Ogg page of garbage", "OggS" + std::string(5000, '\x7f'), true},
        {"damaged setup", badSetup, true},
        {"cut in the audio", music.substr(0, music.size() * 2 / 3), false},
        {"damaged audio", flipped, false},
    };
    testsupport::TempDir assets("peekaboo-damaged-clips");
    const auto oldRoot = engine::Resources::Shared().Root();
    engine::Resources::Shared().SetRoot(assets.Path());
    std::filesystem::create_directories(assets / "Sounds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(assets / "Sounds/damaged.ogg", std::ios::binary) << c.bytes;
        engine::ScopedLogCapture logs;
        auto clip = engine::AudioClip::Load("Sounds/damaged");
        if (c.refused) {
            EXPECT_FALSE(clip);
            const auto errors = logs.Lines(engine::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("Audio: clip '" + (assets / "Sounds/damaged.ogg").string() +
                                          "' is not a readable Ogg Vorbis file: ",
                                      0),
                      0u)
                << errors[0];
        } else if (clip) {
            for (float s : clip->Samples()) {
                ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << s;
            }
        } else {
            EXPECT_EQ(logs.Lines(engine::LogLevel::Error).size(), 1u);
        }
    }
    engine::Resources::Shared().SetRoot(oldRoot);
}

}  // namespace
}  // namespace audiotest
