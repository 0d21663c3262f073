// The game's music as it plays it: streamed from its Ogg file a few buffers at a time by the real decoder,
// never decoded whole. The stream gives the samples a whole decode gives, goes back to its start for a
// loop, and a player on the device loops it and keeps its place over a pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/ogg.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace audiotest {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads the stream to its end in the player's buffer size.
std::vector<std::int16_t> ReadToEnd(engine::OggStream& stream) {
    std::vector<std::int16_t> all, chunk(static_cast<std::size_t>(engine::AudioPlayer::STREAM_BUFFER_FRAMES) *
                                         static_cast<std::size_t>(stream.Channels()));
    for (;;) {
        const int got = stream.Read(chunk.data(), engine::AudioPlayer::STREAM_BUFFER_FRAMES);
        if (got == 0) {
            return all;
        }
        all.insert(all.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(got) * stream.Channels());
    }
}

TEST(StreamedMusicTest, TheStreamIsTheWholeDecodeAndStartsOverWhenRewound) {
    const std::string bytes = ReadBytes(engine::Resources::Shared().Root() / "Sounds/main_music.ogg");
    auto whole = engine::AudioClip::Load("Sounds/main_music.ogg");
    ASSERT_TRUE(whole);
    engine::OggStream stream;
    std::string error;
    ASSERT_TRUE(stream.Open(bytes, error)) << error;
    EXPECT_EQ(stream.SampleRate(), whole->SampleRate());
    EXPECT_EQ(stream.Channels(), whole->Channels());
    EXPECT_EQ(stream.LengthFrames() * static_cast<std::uint64_t>(stream.Channels()), whole->Samples().size());

    const std::vector<std::int16_t> first = ReadToEnd(stream);
    ASSERT_EQ(first.size(), whole->Samples().size());
    // The same samples, as 16 bits (the decoder rounds its own way: one step either side).
    int worst = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const int expected = static_cast<int>(std::lround(whole->Samples()[i] * 32767.0f));
        worst = std::max(worst, std::abs(expected - first[i]));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(stream.Read(std::vector<std::int16_t>(64).data(), 16), 0) << "nothing past the end";

    ASSERT_TRUE(stream.Rewind());
    EXPECT_EQ(ReadToEnd(stream), first) << "a loop plays the same music again";

    // Damaged headers are refused when the stream opens, with the reason.
    engine::OggStream damaged;
    EXPECT_FALSE(damaged.Open(bytes.substr(0, 200), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(damaged.Read(std::vector<std::int16_t>(64).data(), 16), 0);
}

class StreamedPlayerTest : public testsupport::EngineTest {
  protected:
    engine::AudioPlayer& NewPlayer() {
        return engine::SceneObject::Create("music").AddComponent<engine::AudioPlayer>();
    }
    // Frames with real time between them, as the device plays in real time.
    void PlayFor(int ms) {
        for (int t = 0; t < ms; t += 20) {
            SleepMs(20);
            StepFrame();
        }
    }
};

TEST_F(StreamedPlayerTest, TheMusicOpensAsAStreamAndKeepsItsPlaceOverAPause) {
    auto music = engine::AudioClip::OpenStream("Sounds/main_music.ogg");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->IsStreamed());
    EXPECT_TRUE(music->Samples().empty()) << "no PCM of the whole music";
    EXPECT_LT(music->StreamBytes()->size(), 2u << 20);
    auto whole = engine::AudioClip::Load("Sounds/main_music.ogg");
    ASSERT_TRUE(whole);
    EXPECT_NEAR(music->Length(), whole->Length(), 0.001f);
    EXPECT_EQ(music->DeviceBuffer(), 0u) << "a stream has no buffer of the whole clip";
    if (engine::AudioSystem::Of(Rt()).IsSilent()) {
        GTEST_SKIP() << "no output device (set ALSOFT_DRIVERS=null)";
    }

    engine::AudioPlayer& player = NewPlayer();
    player.SetClip(music);
    player.SetLoop(true);
    player.Play();
    PlayFor(400);
    ASSERT_TRUE(player.IsPlaying());
    const float played = player.Time();
    EXPECT_GT(played, 0.2f);
    EXPECT_LT(played, 2.0f);

    player.Pause();
    const float held = player.Time();
    PlayFor(200);
    EXPECT_TRUE(player.IsPaused());
    EXPECT_NEAR(player.Time(), held, 0.01f) << "a paused stream holds its place";
    player.UnPause();
    PlayFor(700);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_GT(player.Time(), held + 0.4f) << "it went on from where it was, past the first buffers";

    // The background holds it as a pause does; stopping and playing again starts it over.
    Driver().GoToBackground();
    const float background = player.Time();
    PlayFor(200);
    EXPECT_NEAR(player.Time(), background, 0.01f);
    Driver().ReturnToForeground();
    PlayFor(200);
    EXPECT_GT(player.Time(), background + 0.1f);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    player.Play();
    PlayFor(100);
    EXPECT_LT(player.Time(), 0.5f);

    // Unloaded (its scene went), it stops; played again, it reads its file again and plays.
    music->Unload();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(music->StreamBytes());
    player.Play();
    PlayFor(300);
    EXPECT_TRUE(music->IsLoaded());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GT(player.Time(), 0.1f);
}

// A clip shorter than one of the player's buffers loops inside each buffer: the loop is the decoder
// going back to the start, many times over, and the play never ends; without looping it ends by itself.
TEST_F(StreamedPlayerTest, AStreamedClipLoopsUntilStoppedAndEndsByItselfWhenNotLooping) {
    if (engine::AudioSystem::Of(Rt()).IsSilent()) {
        GTEST_SKIP() << "no output device (set ALSOFT_DRIVERS=null)";
    }
    auto tap = engine::AudioClip::OpenStream("Sounds/tap.ogg");
    ASSERT_TRUE(tap);
    ASSERT_TRUE(tap->IsStreamed());
    ASSERT_LT(tap->Length(), 0.3f);

    engine::AudioPlayer& looping = NewPlayer();
    looping.SetClip(tap);
    looping.SetLoop(true);
    looping.Play();
    PlayFor(800);
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_GE(looping.StreamRestarts(), 3);
    EXPECT_GE(looping.Time(), 0.0f);
    EXPECT_LT(looping.Time(), tap->Length() + 0.001f) << "the time wraps at the clip's length";
    looping.Pause();
    PlayFor(100);
    looping.UnPause();
    const int restarts = looping.StreamRestarts();
    PlayFor(500);
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_GT(looping.StreamRestarts(), restarts) << "it goes on looping after a pause";
    looping.Stop();
    EXPECT_FALSE(looping.IsPlaying());

    engine::AudioPlayer& once = NewPlayer();
    once.SetClip(tap);
    once.Play();
    EXPECT_TRUE(once.IsPlaying());
    PlayFor(static_cast<int>(tap->Length() * 1000) + 600);
    EXPECT_FALSE(once.IsPlaying()) << "played to its end";
    EXPECT_EQ(once.StreamRestarts(), 0);
}

TEST(StreamedMusicTest, AMissingOrDamagedStreamIsNoneWithAnErrorLineAndAWavLoadsWhole) {
    engine::ScopedLogCapture logs;
    EXPECT_FALSE(engine::AudioClip::OpenStream("Sounds/no_such_music.ogg"));
    EXPECT_TRUE(logs.Contains("Audio: no clip 'Sounds/no_such_music.ogg' under '" +
                              engine::Resources::Shared().Root().string() + "'"));
    auto wav = engine::AudioClip::OpenStream("Sounds/tap.wav");
    ASSERT_TRUE(wav);
    EXPECT_FALSE(wav->IsStreamed()) << "only a compressed clip streams";
    EXPECT_FALSE(wav->Samples().empty());
}

}  // namespace
}  // namespace audiotest
