// The clips the sound synthesiser writes into assets/Sounds at build time.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/resources/resources.h"

namespace audiotest {
namespace {

using engine::AudioClipRef;

// Root mean square of the samples in [from, to). The indices count single floats, not frames, so
// for a stereo clip both channels go into one figure. An empty range gives 0 instead of a division
// by zero, and the caller keeps `to` within the vector.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The constant offset of a waveform: swings above and below zero cancel, so a centred clip gives
// about 0 however loud it is.
double Mean(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) {
        sum += v;
    }
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Normalised correlation over the common length: 1 for the same sound.
double Similarity(const std::vector<float>& a, const std::vector<float>& b) {
    // Sample i is compared with sample i, with no shift in time, and the tail of the longer clip
    // is left out.
    const std::size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    // Dividing by both energies takes loudness out: if b is a doubled, ab is 2aa and bb is 4aa, so
    // the result is 2aa / 2aa = 1. The absolute value makes an inverted copy count as the same
    // sound. A silent or empty clip gives 1, so it fails a check for difference.
    return aa > 0 && bb > 0 ? std::fabs(ab) / std::sqrt(aa * bb) : 1.0;
}

class GameSoundsTest : public ::testing::Test {
  protected:
    // The root is shared by the whole process, so the old one is saved before it is changed, and
    // the destructor puts it back for the tests that follow.
    GameSoundsTest() : _oldRoot(engine::Resources::Shared().Root()) {
        engine::Resources::Shared().SetRoot(engine::Resources::DefaultRoot());
    }
    ~GameSoundsTest() override { engine::Resources::Shared().SetRoot(_oldRoot); }

    // The synthesiser's own output (the game plays the compressed copies, checked against these).
    static AudioClipRef Load(const std::string& name) {
        // The extension matters: a name without one loads the compressed copy.
        return engine::AudioClip::Load("Sounds/" + name + ".wav");
    }

  private:
    std::filesystem::path _oldRoot;
};

TEST_F(GameSoundsTest, EffectsAreShortCleanMonoClips) {
    const struct {
        std::string name;
        float minSeconds, maxSeconds;
    } effects[] = {
        {"tap", 0.05f, 0.2f},         {"tap_switcher", 0.05f, 0.2f}, {"cat_click_1", 0.25f, 1.0f},
        {"cat_click_2", 0.25f, 1.0f}, {"cat_click_3", 0.25f, 1.0f},  {"cat_click_4", 0.25f, 1.0f},
        {"cat_click_5", 0.25f, 1.0f}, {"cat_click_6", 0.25f, 1.0f},  {"cat_click_7", 0.25f, 1.0f},
    };
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        AudioClipRef clip = Load(e.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), e.name);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_GE(clip->Length(), e.minSeconds);
        EXPECT_LE(clip->Length(), e.maxSeconds);
        const auto& s = clip->Samples();
        EXPECT_GT(Rms(s, 0, s.size()), 0.02) << "audible";
        EXPECT_LT(Peak(s), 0.99f) << "no clipping";
        EXPECT_LT(std::fabs(Mean(s)), 0.01) << "no offset";
        EXPECT_LT(std::fabs(s.front()), 0.01f) << "no click at the start";
        EXPECT_LT(std::fabs(s.back()), 0.01f) << "no click at the end";
    }
}

TEST_F(GameSoundsTest, TheSevenCatsSoundDifferent) {
    std::vector<AudioClipRef> cats;
    for (int i = 1; i <= 7; ++i) {
        cats.push_back(Load("cat_click_" + std::to_string(i)));
        ASSERT_TRUE(cats.back());
    }
    for (std::size_t a = 0; a < cats.size(); ++a) {
        // Starting at a + 1 takes each pair once, 21 for seven cats, and keeps a clip from meeting
        // itself, which would score 1.
        for (std::size_t b = a + 1; b < cats.size(); ++b) {
            EXPECT_LT(Similarity(cats[a]->Samples(), cats[b]->Samples()), 0.5)
                << cats[a]->Name() << " and " << cats[b]->Name();
        }
    }
}

TEST_F(GameSoundsTest, TheMusicIsAStereoLoopOfAtLeastThirtySecondsWithoutGapsOrSeam) {
    AudioClipRef music = Load("main_music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Channels(), 2);
    EXPECT_GE(music->Length(), 30.0f);
    const auto& s = music->Samples();
    EXPECT_LT(Peak(s), 0.99f);
    // One second of interleaved stereo is 88200 floats. The loop below steps by whole seconds, so
    // a shorter remainder at the end is not measured.
    const std::size_t second = 2 * 44100;
    for (std::size_t from = 0; from + second <= s.size(); from += second) {
        EXPECT_GT(Rms(s, from, from + second), 0.02) << "quiet second at " << from / second << " s";
    }
    // Looping jumps from the last frame to the first: they must be close, in both channels.
    EXPECT_LT(std::fabs(s[s.size() - 2] - s[0]), 0.05f);
    EXPECT_LT(std::fabs(s[s.size() - 1] - s[1]), 0.05f);
    // And the loudness carries on across the jump.
    const double end = Rms(s, s.size() - 4410, s.size()), start = Rms(s, 0, 4410);
    // 4410 floats are 2205 frames, 50 ms at 44100 Hz. The difference is relative to the louder
    // side: 0.10 against 0.06 gives 0.4 and passes, 0.10 against 0.04 gives 0.6 and fails.
    EXPECT_LT(std::fabs(end - start) / std::max(end, start), 0.5);
}

}  // namespace
}  // namespace audiotest
