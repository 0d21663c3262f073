// A headless run of the host that plays the music and a cat through OpenAL Soft's wave-file output, then
// measures the file: the real mixing code from player to bytes on disk.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/app.h"
#include "core/services/audio/audio_fixture.h"
#include "core/services/audio/sounds_loader_controller.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/wav.h"
#include "engine/backends/headless/headless_driver.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/test_env.h"

namespace audiotest {
namespace {

using Clock = std::chrono::steady_clock;
using Vant::Games::Core::App;
using Vant::Games::Core::ServiceRegistration;
using Vant::Games::Core::Services::AudioService;
using Vant::Games::Core::Services::SoundsLoaderController;

// A named stretch of the recording, measured from `from` up to but not including `to`. The bounds
// must not be negative, as they are turned into unsigned sample indices.
struct Window {
    const char* what;
    double from, to;  // seconds into the file
};

double Rms(const engine::WavData& wav, const Window& w) {
    // The cast comes before the doubling, so the index lands on the left sample of a frame: at
    // 44100 Hz, 0.02 s is frame 882, index 1764. The 2 is the channel count, which the test checks
    // before it measures.
    const auto first = static_cast<std::size_t>(w.from * wav.sampleRate) * 2;
    // A window that runs past the recording is cut at its last sample. One that lies wholly beyond
    // it holds no samples and measures 0.
    const auto last = std::min(wav.samples.size(), static_cast<std::size_t>(w.to * wav.sampleRate) * 2);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += static_cast<double>(wav.samples[i]) * wav.samples[i];
    }
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

float Peak(const engine::WavData& wav, const Window& w) {
    const auto first = static_cast<std::size_t>(w.from * wav.sampleRate) * 2;
    const auto last = std::min(wav.samples.size(), static_cast<std::size_t>(w.to * wav.sampleRate) * 2);
    float peak = 0;
    for (std::size_t i = first; i < last; ++i) {
        peak = std::max(peak, std::fabs(wav.samples[i]));
    }
    return peak;
}

// Runs under CTest in a process of its own: OpenAL Soft takes its output choice once per process.
TEST(WaveOutputTest, TheMusicAndACatReachTheFileAndSilenceStaysSilent) {
    if (engine::AudioDevice::Shared().IsConfigured()) {
        GTEST_SKIP() << "the audio output was already chosen in this process";
    }
    testsupport::TempDir out("peekaboo-wave-output");
    const auto outFile = out / "audio-wave-output.wav";
    // The output has to be chosen before the host boots, because the services open the device in
    // the first frame.
    ASSERT_TRUE(engine::AudioDevice::Shared().UseFileOutput(outFile));

    engine::ScopedLogCapture logs;
    auto& resources = engine::Resources::Shared();
    const auto oldRoot = resources.Root();
    resources.SetRoot(engine::Resources::DefaultRoot());
    // The clips are loaded while the root is still the built assets. The root then moves to a
    // temporary folder that holds only settings, which is where the host boots from.
    auto clips = engine::AudioClip::LoadAll({"Sounds/main_music", "Sounds/cat_click_3"});
    ASSERT_EQ(clips.size(), 2u) << "the build writes assets/Sounds";

    testsupport::TempDir assets("peekaboo-wave-assets");
    std::filesystem::create_directories(assets / "Settings");
    std::ofstream(assets / "Settings/CoreSettings.json")
        << R"({"class": "CoreSettings", "CoreSettingsList": ["Settings/AudioSettings"]})";
    std::ofstream(assets / "Settings/AudioSettings.json") << R"({"class": "AudioSettings"})";
    resources.SetRoot(assets.Path());

    // Seconds since `opened`, declared outside the block because the windows are worked out after
    // the runtime has gone.
    double musicStart = 0, musicStop = 0, catStart = 0, end = 0;
    {
        engine::Runtime runtime;
        engine::HeadlessDriver driver(runtime);
        runtime.RegisterScene(0, "Preloader", nullptr);
        App::SetServiceRegistry({ServiceRegistration::Of<AudioService>("AudioService"),
                                 ServiceRegistration::Of<FakeGameOptions>("Options")});
        App::InstallAutoStart();
        runtime.Boot(0);
        const auto opened = Clock::now();  // the first frame runs the services, which open the device
        driver.StepFrame();
        auto now = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
        // Takes a point on the `now` clock, not a duration: runUntil(1.4) after a start at 0.2
        // plays for about 1.2 s. Each deadline is 16667 microseconds after the last deadline, not
        // after the last wake-up, so a late frame does not slow the whole run and game time keeps
        // pace with the device.
        auto runUntil = [&](double seconds) {
            auto next = Clock::now();
            while (now() < seconds) {
                driver.StepFrame();
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
        };

        auto* audio = dynamic_cast<AudioService*>(
            App::Instance()->GetInjectionMap().Get<Vant::Games::Core::Services::IAudioService>());
        ASSERT_NE(audio, nullptr);
        auto* options = dynamic_cast<FakeGameOptions*>(
            App::Instance()->GetInjectionMap().Get<Vant::Games::Core::Services::IGameOptionsDataService>());
        // Raises each option's event with its starting value: true for sound, music and vibration,
        // false for dark mode.
        options->InitializeOptions();
        // The order follows LoadAll above: clips[1] is the cat and clips[0] the music. The play
        // calls below use the clips' own names, which have no folder.
        engine::SceneObject::Create("Sounds").AddComponent<SoundsLoaderController>(
            std::vector<engine::AudioClipRef>{clips[1]}, false, std::vector<engine::AudioClipRef>{clips[0]},
            false);

        // Leaves a silent stretch at the head of the file for the first window.
        runUntil(0.2);
        musicStart = now();
        audio->PlayMusic("main_music", true, true, 1.0f);
        runUntil(1.4);
        musicStop = now();
        audio->StopMusic(true);
        // Half a second of room: a fade-out of 10 frames takes about 0.17 s, so the music is gone
        // before the cat starts.
        runUntil(1.9);
        catStart = now();
        audio->PlaySound("cat_click_3", false, false);
        runUntil(3.4);
        end = now();
        // The startup hook and the registry outlive this runtime, so they are cleared to keep a
        // later boot in the process from starting these services.
        engine::Runtime::RemoveStartupHook("App");
        App::SetServiceRegistry({});
    }  // the last runtime goes: the device closes and the file is finished
    resources.SetRoot(oldRoot);

    std::ifstream in(outFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto wav = engine::ParseWav(bytes, error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 2);
    EXPECT_TRUE(wav->isFloat);
    EXPECT_EQ(wav->bitsPerSample, 32);
    const double seconds = static_cast<double>(wav->FrameCount()) / wav->sampleRate;
    // The two lengths come from different clocks, the samples written and the test's own time, so
    // they agree only roughly.
    EXPECT_NEAR(seconds, end, 0.3);

    // The file's clock starts when the device opens, a little after ours, and runs in real time like the
    // frames; the windows leave room for that, for the fade-in (9 frames) and for the fade-out (10 frames).
    // The cat lasts 0.3 s.
    const Window before{"before the music", 0.02, musicStart - 0.05};
    const Window music{"music", musicStart + 0.4, musicStop};
    // Twice the cat's length, to allow for a late start. Half the window is then silence, which
    // lowers the RMS by a factor of about 1.4.
    const Window cat{"cat_click_3", catStart, catStart + 0.6};
    // Ends by whichever clock stopped first: with the cat at 1.9, `end` at 3.4 and a file of 3.3
    // s, the window is 2.9 to 3.25.
    const Window after{"after the cat", catStart + 1.0, std::min(end, seconds) - 0.05};
    std::printf("wave output: %s, %d Hz, %d channels, %d-bit %s, %.2f s\n", outFile.c_str(), wav->sampleRate,
                wav->channels, wav->bitsPerSample, wav->isFloat ? "float" : "PCM", seconds);
    // Printed before the checks, so the figures are in the output when one of them fails.
    for (const Window& w : {before, music, cat, after}) {
        std::printf("wave output: %-16s %.2f-%.2f s  RMS %.4f  peak %.4f\n", w.what, w.from, w.to,
                    Rms(*wav, w), Peak(*wav, w));
    }
    // Silence is judged by peak, so a single stray sample fails it. Sound is judged by RMS, which
    // one short pop would hardly raise.
    EXPECT_LT(Peak(*wav, before), 1e-4f);
    EXPECT_GT(Rms(*wav, music), 0.02);
    EXPECT_GT(Rms(*wav, cat), 0.02);
    EXPECT_LT(Peak(*wav, after), 1e-4f);
    EXPECT_TRUE(logs.Contains("Audio: output on 'OpenAL Soft' (drivers: wave)"));
    // The whole list is compared: this host has no GameLoader and logs that one error, and any
    // further error line fails the test.
    EXPECT_EQ(logs.Lines(engine::LogLevel::Error), std::vector<std::string>{"Failed to find GameLoader"});
}

}  // namespace
}  // namespace audiotest
