/*
 * Exercises clip loading, players, channels, positional sound and the choice of an output device.
 * Tests on the shared fixture write WAV files into a scratch assets root or build clips in memory,
 * attach players to scene objects, and step the engine before reading gains, pan directions and
 * many of the playing states. Two clocks matter: a real device plays in wall-clock time, so its
 * test sleeps, while silent players advance with the game clock the driver moves. The last test
 * needs neither engine nor fixture; it probes made-up folder trees for signs of a sound output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "engine/audio/audio_channel.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_listener.h"
#include "engine/audio/wav_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace engine {
namespace {

// A clip of `seconds` made in memory (8 kHz mono).
AudioClipRef Tone(const std::string& name, double seconds) {
    // The cast drops any fraction of a sample; 0.5 s gives 4000 samples and 30 s gives 240000.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 8000), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A square wave: samples 0 to 7 are -0.3, 8 to 15 are 0.3, and so on. One period is 16
        // samples, which is 500 Hz at 8 kHz.
        samples[i] = (i / 8) % 2 ? 0.3f : -0.3f;
    }
    return std::make_shared<AudioClip>(name, 8000, 1, std::move(samples));
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Points the process-wide resource root at a scratch folder for the length of one test. The old
// root has to come back afterwards, since later tests in the same process share it.
class AudioTest : public testsupport::EngineTest {
  protected:
    AudioTest() : _assets("peekaboo-audio-assets") {
        // Read before SetRoot; the other way round, the destructor would put the scratch folder
        // back instead of the old root.
        _oldRoot = Resources::Shared().Root();
        Resources::Shared().SetRoot(_assets.Path());
    }
    // The body runs before the members are destroyed, so the shared root stops naming the scratch
    // folder while _assets still exists.
    ~AudioTest() override { Resources::Shared().SetRoot(_oldRoot); }
    void WriteAsset(const std::string& relative, const std::string& bytes) {
        auto p = _assets / relative;
        // An ofstream creates a file but not its folders. The temporary stream below closes at the
        // end of its statement, so the bytes are on disk before a test loads them.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    AudioPlayer& NewPlayer(const std::string& name = "player") {
        return SceneObject::Create(name).AddComponent<AudioPlayer>();
    }
    AudioSystem& Audio() { return AudioSystem::Of(Rt()); }

    testsupport::TempDir _assets;
    std::filesystem::path _oldRoot;
};

TEST_F(AudioTest, ClipsLoadFromTheAssetsRootByPathAndAreNamedAfterTheFile) {
    WriteAsset("Sounds/beep.wav", audiotest::TestTone(8000, 800));
    auto clip = AudioClip::Load("Sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "beep");
    EXPECT_EQ(clip->ResourcePath(), "Sounds/beep");
    EXPECT_EQ(clip->SampleRate(), 8000);
    EXPECT_EQ(clip->Channels(), 1);
    // 800 samples at 8000 a second last 0.1 s.
    EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
    auto again = AudioClip::Load("Sounds/beep.wav");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Name(), "beep");

    // The missing clip is left out rather than returned as a null entry, and the same file asked
    // for with and without its extension counts twice: three names, two clips.
    EXPECT_EQ(AudioClip::LoadAll({"Sounds/beep", "Sounds/none", "Sounds/beep.wav"}).size(), 2u);
}

TEST_F(AudioTest, MissingOrUnreadableClipsAreNoneWithAnErrorLine) {
    // Starts with the right RIFF tag but lacks the WAVE tag at byte 8, so a check of the first
    // four bytes alone would let it through.
    WriteAsset("Sounds/broken.wav", "RIFF....not a wave");
    EXPECT_FALSE(AudioClip::Load("Sounds/none"));
    EXPECT_TRUE(Logs().Contains("Audio: no clip 'Sounds/none' under '" + _assets.Path().string() + "'"));
    EXPECT_FALSE(AudioClip::Load("Sounds/broken"));
    EXPECT_TRUE(Logs().Contains("Audio: clip '" + (_assets / "Sounds/broken.wav").string() +
                                "' is not a readable WAV file: not a RIFF WAVE file"));
    EXPECT_FALSE(AudioClip::Load("../outside"));
    // One line for the missing clip, one for the broken one and two for the path outside the root.
    // The exact count also catches a failure reported twice.
    EXPECT_EQ(Logs().Lines(LogLevel::Error).size(), 4u);  // the resources refuse the path, then the clip
}

TEST_F(AudioTest, APlayerPlaysPausesResumesAndStops) {
    AudioPlayer& player = NewPlayer();
    player.Play();
    EXPECT_FALSE(player.IsPlaying()) << "without a clip a player stays silent";

    // Half a minute long, so the clip cannot run out by itself while the steps below are checked.
    player.SetClip(Tone("long", 30.0));
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    StepFrame();
    player.Pause();
    EXPECT_TRUE(player.IsPlaying()) << "a paused player keeps its place";
    EXPECT_TRUE(player.IsPaused());
    player.UnPause();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.IsPaused());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    player.UnPause();
    EXPECT_FALSE(player.IsPlaying()) << "un-pausing a stopped player does not start it";

    // Started again because the player was stopped above; otherwise the check after SetClip would
    // pass without testing anything. The Play before SetEnabled is there for the same reason.
    player.Play();
    player.SetClip(Tone("other", 30.0));
    EXPECT_FALSE(player.IsPlaying()) << "a new clip stops the player";
    player.Play();
    player.SetEnabled(false);
    EXPECT_FALSE(player.IsPlaying()) << "disabling stops it";
}

TEST_F(AudioTest, AnInactiveObjectDoesNotPlay) {
    AudioPlayer& player = NewPlayer("hidden");
    player.SetClip(Tone("long", 30.0));
    player.Object().SetActive(false);
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(Logs().Contains("Audio: 'long' cannot play on 'hidden', which is not active"));
}

TEST_F(AudioTest, SettingsAreClampedToWhatTheMixerTakes) {
    AudioPlayer& player = NewPlayer();
    // One input goes through all three setters, each with its own range: 2.0 is cut to 1 as volume
    // and blend but kept as pitch, and 9.0 reaches the pitch limit too. NaN must land on the lower
    // bound; since ordered comparisons with NaN are false, a plain clamp could let it through.
    const struct {
        float in, volume, pitch, blend;
    } cases[] = {
        {-1.0f, 0.0f, AudioPlayer::MIN_PITCH, 0.0f},
        {0.5f, 0.5f, 0.5f, 0.5f},
        {2.0f, 1.0f, 2.0f, 1.0f},
        {9.0f, 1.0f, AudioPlayer::MAX_PITCH, 1.0f},
        {std::nanf(""), 0.0f, AudioPlayer::MIN_PITCH, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        player.SetVolume(c.in);
        player.SetPitch(c.in);
        player.SetSpatialBlend(c.in);
        EXPECT_EQ(player.Volume(), c.volume);
        EXPECT_EQ(player.Pitch(), c.pitch);
        EXPECT_EQ(player.SpatialBlend(), c.blend);
    }
}

TEST_F(AudioTest, ChannelsMultiplyTheirGainsDownToThePlayer) {
    AudioChannel& music = Audio().Channel("Music");
    // Compares addresses: asking twice for a name gives the same channel, so settings made through
    // one reference hold for whoever looks it up later.
    EXPECT_EQ(&Audio().Channel("Music"), &music);
    EXPECT_EQ(music.Parent(), &Audio().Master());
    // The empty name and "Master" both mean the root channel, not new children of it.
    EXPECT_EQ(&Audio().Channel(""), &Audio().Master());
    EXPECT_EQ(&Audio().Channel("Master"), &Audio().Master());
    EXPECT_EQ(Audio().FindChannel("UI"), nullptr);

    AudioPlayer& player = NewPlayer();
    player.SetClip(Tone("long", 30.0));
    player.SetVolume(0.8f);
    player.SetOutputChannel(&music);
    music.SetVolume(0.5f);
    StepFrame();
    // Player 0.8 times Music 0.5 times an untouched master of 1.
    EXPECT_FLOAT_EQ(player.EffectiveGain(), 0.4f);

    Audio().Master().SetVolume(0.5f);
    StepFrame();
    EXPECT_FLOAT_EQ(player.EffectiveGain(), 0.2f);
    // Muting brings the gain to 0 but leaves the master's volume of 0.5 alone, which the last
    // check relies on.
    Audio().Master().SetMuted(true);
    StepFrame();
    EXPECT_FLOAT_EQ(player.EffectiveGain(), 0.0f);
    Audio().Master().SetMuted(false);
    player.SetOutputChannel(nullptr);  // straight into the master
    StepFrame();
    // The same 0.4 as at first, by another route: 0.8 times the master's 0.5, with Music no longer
    // taking part.
    EXPECT_FLOAT_EQ(player.EffectiveGain(), 0.4f);
}

TEST_F(AudioTest, PositionalGainFallsLinearlyFromTheMinimumToTheMaximumDistance) {
    auto& listener = SceneObject::Create("camera");
    listener.AddComponent<SoundListener>();
    // Away from the origin on purpose. The players below share its x and z, so their distance to
    // it is exactly the y they are given.
    listener.GetTransform().SetPosition({10, 0, -10});
    // Between 5 and 300 the gain is (300 - d) / 295, so 152.5 gives 147.5 / 295 = 0.5. The blend
    // mixes that with full gain: at 0.5 it is 0.5 * 1 + 0.5 * 0.5 = 0.75, and at 0 distance has no
    // effect.
    const struct {
        float distance, blend, gain;
    } cases[] = {
        {0, 1, 1.0f},   {5, 1, 1.0f},          {152.5f, 1, 0.5f}, {300, 1, 0.0f},
        {400, 1, 0.0f}, {152.5f, 0.5f, 0.75f}, {400, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", blend " << c.blend);
        AudioPlayer& player = NewPlayer();
        player.SetMinDistance(5);
        player.SetMaxDistance(300);
        player.SetSpatialBlend(c.blend);
        player.GetTransform().SetPosition({10, c.distance, -10});
        StepFrame();
        EXPECT_NEAR(player.EffectiveGain(), c.gain, 1e-5f);
    }

    // Without an active listener, sound is heard from the origin.
    AudioPlayer& player = NewPlayer();
    player.SetMinDistance(5);
    player.SetMaxDistance(300);
    player.SetSpatialBlend(1);
    player.GetTransform().SetPosition({0, 152.5f, 0});
    // From the origin the distance is 152.5 and the gain 0.5. Measured from the listener's old
    // place it would be about 153.15, giving roughly 0.498, which the tolerance rejects.
    listener.SetActive(false);
    StepFrame();
    EXPECT_NEAR(player.EffectiveGain(), 0.5f, 1e-5f);
}

TEST_F(AudioTest, PositionalSoundIsHeardFromTheObjectsSideOfTheListener) {
    auto& camera = SceneObject::Create("camera");
    camera.AddComponent<SoundListener>();
    camera.GetTransform().SetPosition({0, 0, -10});
    // Directions are in the listener's own axes: x to its right, y up, and ahead as -z, although
    // the picture lies towards +z in the scene. A partial blend mixes the true direction with
    // straight ahead without normalising, so half of right gives (0.5, 0, -0.5); a blend of 0
    // gives the zero vector. Turned by 90 degrees, the listener's right points up in the scene, so
    // a sound above is heard on the right.
    const struct {
        const char* what;
        Vector3 at;
        float blend, listenerTurn;
        Vector3 heard;
    } cases[] = {
        {"right", {5, 0, -10}, 1, 0, {1, 0, 0}},
        {"left", {-5, 0, -10}, 1, 0, {-1, 0, 0}},
        {"above", {0, 5, -10}, 1, 0, {0, 1, 0}},
        {"ahead, in the picture", {0, 0, 0}, 1, 0, {0, 0, -1}},
        {"right, half positional", {5, 0, -10}, 0.5f, 0, {0.5f, 0, -0.5f}},
        {"plain", {5, 0, -10}, 0, 0, {0, 0, 0}},
        {"above a listener turned a quarter left", {0, 5, -10}, 1, 90, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every case, also to 0, so that no case inherits the turn of another.
        camera.GetTransform().SetRotation(c.listenerTurn);
        AudioPlayer& player = NewPlayer();
        player.SetSpatialBlend(c.blend);
        player.GetTransform().SetPosition(c.at);
        StepFrame();
        EXPECT_NEAR(player.PanDirection().x, c.heard.x, 1e-5f);
        EXPECT_NEAR(player.PanDirection().y, c.heard.y, 1e-5f);
        EXPECT_NEAR(player.PanDirection().z, c.heard.z, 1e-5f);
    }
}

TEST_F(AudioTest, UnloadingAClipStopsItsPlayersKeepsItsLengthAndItReloadsWhenNextPlayed) {
    WriteAsset("Sounds/beep.wav", audiotest::TestTone(8000, 80000));  // 10 s
    auto clip = AudioClip::Load("Sounds/beep");
    ASSERT_TRUE(clip);
    AudioPlayer& player = NewPlayer();
    player.SetClip(clip);
    player.Play();
    ASSERT_TRUE(player.IsPlaying());

    clip->Unload();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(clip->IsLoaded());
    EXPECT_TRUE(clip->Samples().empty());
    // The samples are gone by now, so the length cannot come from counting them: 80000 / 8000 = 10
    // s has to be remembered.
    EXPECT_FLOAT_EQ(clip->Length(), 10.0f);

    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    // Only a real device needs the samples for playback, so nothing is asked about them when the
    // output is silent.
    if (!Audio().IsSilent()) {
        EXPECT_TRUE(clip->IsLoaded()) << "the device needed the samples again";
    }
    EXPECT_TRUE(clip->Reload());
    EXPECT_EQ(clip->Samples().size(), 80000u);
}

// The device's own playback (OpenAL Soft's null back end under CTest, in real time).
TEST_F(AudioTest, OnTheDeviceAClipEndsByItselfAndTheBackgroundHoldsPlayback) {
    if (Audio().IsSilent()) {
        GTEST_SKIP() << "no output device (set ALSOFT_DRIVERS=null)";
    }
    AudioPlayer& shortPlayer = NewPlayer();
    shortPlayer.SetClip(Tone("short", 0.05));
    shortPlayer.Play();
    AudioPlayer& longPlayer = NewPlayer();
    longPlayer.SetClip(Tone("long", 30.0));
    longPlayer.Play();
    // Eight times the short clip's length in real time, and far less than the long one's. The
    // position checked below only has to pass 0.2 s, which leaves room for a slow start.
    SleepMs(400);
    StepFrame();
    EXPECT_FALSE(shortPlayer.IsPlaying());
    EXPECT_TRUE(longPlayer.IsPlaying());
    EXPECT_GT(longPlayer.Time(), 0.2f);

    Driver().GoToBackground();
    // Read after going to the background; a position taken before could still move on until
    // playback is held.
    const float held = longPlayer.Time();
    SleepMs(200);
    EXPECT_FLOAT_EQ(longPlayer.Time(), held);
    EXPECT_TRUE(longPlayer.IsPlaying());
    EXPECT_FALSE(longPlayer.IsPaused()) << "the player was not paused by anyone";
    Driver().ReturnToForeground();
    SleepMs(200);
    EXPECT_GT(longPlayer.Time(), held + 0.1f);

    // A player paused before the background stays paused after it.
    longPlayer.Pause();
    Driver().GoToBackground();
    Driver().ReturnToForeground();
    EXPECT_TRUE(longPlayer.IsPaused());
}

// Runs in a process of its own under CTest: OpenAL Soft reads its configuration once per process.
TEST_F(AudioTest, ADeviceThatCannotBeOpenedLeavesTheGameSilentWithOneLine) {
    if (AudioDevice::Shared().IsConfigured()) {
        GTEST_SKIP() << "the audio output was already chosen in this process";
    }
    // Has to come before the first use of the audio system in this test, because the driver list
    // is read when the output is chosen.
    testsupport::ScopedEnv drivers("ALSOFT_DRIVERS", "no-such-driver");
    AudioPlayer& player = NewPlayer();
    EXPECT_TRUE(Audio().IsSilent());
    const auto errors = Logs().Lines(LogLevel::Error);
    // Stops the test here on any other count, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Audio: no output device could be opened (OpenAL Soft drivers: no-such-driver); the game runs "
              "silent. Set ALSOFT_DRIVERS=null where there is no sound card.");

    // Silent players keep time on the game clock, resampled like the real ones.
    player.SetClip(Tone("half", 0.5));
    // At double pitch 0.2 s of game time covers 0.4 s of the clip. The further 0.1 s would bring
    // it to 0.6 s, past the end at 0.5 s, so the player stops.
    player.SetPitch(2.0f);
    player.Play();
    Driver().AdvanceSeconds(0.2);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.Time(), 0.4f, 0.05f);
    Driver().AdvanceSeconds(0.1);
    EXPECT_FALSE(player.IsPlaying());

    player.SetPitch(1.0f);
    player.SetLoop(true);
    player.Play();
    // More than twice the clip's length at normal pitch, so the player has to wrap round rather
    // than end.
    Driver().AdvanceSeconds(1.2);
    EXPECT_TRUE(player.IsPlaying());
    player.Pause();
    const float at = player.Time();
    Driver().AdvanceSeconds(0.5);
    EXPECT_EQ(player.Time(), at);
    EXPECT_EQ(Logs().Lines(LogLevel::Error).size(), 1u);
}

// What decides the fall-back to the null output: each case is a machine's files under a scratch root, with
// no sound server named in the environment.
TEST(AudioDeviceOutputProbe, FindsPlaybackDevicesAndSoundServersAndNothingElse) {
    struct Case {
        const char* what;
        std::vector<const char*> files;  // under the root
        bool expected;
    };
    // ALSA marks the direction in the last letter of a PCM node: pcmC0D0p plays and pcmC0D0c
    // records. A microphone alone must therefore not count as an output.
    const std::vector<Case> cases{
        {"nothing at all (a container, CI)", {}, false},
        {"ALSA control and capture devices only",
         {"dev/snd/controlC0", "dev/snd/pcmC0D0c", "dev/snd/timer"},
         false},
        {"an ALSA playback device", {"dev/snd/controlC0", "dev/snd/pcmC0D0p"}, true},
        {"an OSS device", {"dev/dsp"}, true},
        {"the system-wide PulseAudio socket", {"run/pulse/native"}, true},
        {"a PulseAudio / PipeWire socket in the runtime folder", {"xdg/pulse/native"}, true},
    };
    // Unset for all the cases, or a server named in the environment of the machine running the
    // test would turn the first two true.
    testsupport::ScopedEnv server("PULSE_SERVER", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root for each case, so files from one cannot satisfy the next.
        testsupport::TempDir root("peekaboo-sound-probe");
        // An absolute path, as on a real machine. Joined to the root with the filesystem's /
        // operator as it stands, it would replace the root altogether.
        testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "/xdg");  // looked for under the root
        for (const char* file : c.files) {
            std::filesystem::create_directories((root / file).parent_path());
            // Empty ordinary files are enough, as the probe is expected to go by what exists, not
            // by opening a device.
            std::ofstream(root / file) << "";
        }
        EXPECT_EQ(AudioDevice::HasSoundOutput(root.Path()), c.expected);
    }
    // Holds no files at all, so only the variable set next can make the answer true.
    testsupport::TempDir empty("peekaboo-sound-probe");
    testsupport::ScopedEnv named("PULSE_SERVER", "tcp:127.0.0.1");
    EXPECT_TRUE(AudioDevice::HasSoundOutput(empty.Path())) << "a sound server named in the environment";
}

}  // namespace
}  // namespace engine
