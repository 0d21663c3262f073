// Tap the Dots played headless through the real program start: taps go in as pointer events at the
// dots' screen positions, the answer to the alert is a tap on its button, and a restart on the same data
// folder must bring the best score back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "core/program.h"
#include "core/services/audio/audio_service.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/ui_service.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/wav.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/input/pointer_event.h"
#include "engine/input/pointer_events.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_rect.h"
#include "examples/tap_dots/dot.h"
#include "examples/tap_dots/dots_round.h"
#include "examples/tap_dots/score_screen.h"
#include "examples/tap_dots/tap_dots.h"
#include "examples/tap_dots/tap_dots_settings.h"
#include "support/test_env.h"

namespace {

using namespace TapDots;
using Vant::Games::Core::AlertDialog;
using Vant::Games::Core::App;
using Vant::Games::Core::Program;
using Vant::Games::Core::ProgramOptions;
using Vant::Games::Core::Services::UIService;

constexpr int kFramesPerSecond = 60;

class TapDotsTest : public ::testing::Test {
  protected:
    ~TapDotsTest() override { _program.reset(); }

    void Launch() {
        _program = std::make_unique<Program>(Info());
        ProgramOptions options;
        options.headless = true;
        options.softwareRenderer = true;
        options.dataDir = _data.Path().string();
        ASSERT_TRUE(_program->Open(options));
        Register(_program->GetRuntime());
        _program->Start(Services());
        Frames(2);  // the host's start-up routine runs in its first frames
        ASSERT_TRUE(App::Initialized());
        ASSERT_NE(App::Instance()->GameRoot(), nullptr);
    }
    void Quit() { _program.reset(); }
    void Frames(std::uint64_t n) { _program->RunFrames(n); }
    void Seconds(double s) { Frames(static_cast<std::uint64_t>(s * kFramesPerSecond + 0.5)); }

    template <typename T>
    T* FindOne() {
        auto all = _program->GetRuntime().FindAll<T>();
        return all.empty() ? nullptr : all.front();
    }
    DotsRound& Round() { return *FindOne<DotsRound>(); }
    ScoreScreen& Screen() { return *FindOne<ScoreScreen>(); }
    UIService& Ui() { return *App::Instance()->Object().GetComponent<UIService>(); }
    AlertDialog* Alert() {
        return dynamic_cast<AlertDialog*>(
            Ui().GetOpenedDialogByViewName(Vant::Games::Core::ViewNames::AlertDialog));
    }

    // Clips the audio service's effect players are playing now.
    std::vector<std::string> SoundsPlaying() {
        std::vector<std::string> names;
        auto* audio = App::Instance()->Object().GetComponent<Vant::Games::Core::Services::AudioService>();
        for (engine::AudioPlayer* player : audio->BusyPlayers()) {
            if (player->IsPlaying() && player->Clip()) {
                names.push_back(player->Clip()->Name());
            }
        }
        return names;
    }
    std::vector<Dot*> LiveDots() {
        std::vector<Dot*> dots;
        for (Dot* d : _program->GetRuntime().FindAll<Dot>()) {
            if (d->Tappable()) {
                dots.push_back(d);
            }
        }
        return dots;
    }
    // The first dot on the field, waiting up to two seconds for one to appear.
    Dot* WaitForDot() {
        for (int i = 0; i < 2 * kFramesPerSecond; ++i) {
            if (auto dots = LiveDots(); !dots.empty()) {
                return dots.front();
            }
            Frames(1);
        }
        return nullptr;
    }
    static engine::Vector2 ScreenOf(const Dot& dot) {
        return engine::Camera::Main()->WorldToScreen(dot.Object().GetTransform().Position());
    }
    // A finger down for one frame and up again, where a player would touch.
    void TapAt(engine::Vector2 screen) {
        const std::int64_t finger = _nextFinger++;
        engine::PointerEvents::Push(engine::MakePointerDown(finger, screen));
        Frames(1);
        engine::PointerEvents::Push(engine::MakePointerUp(finger, screen));
        Frames(1);
    }
    void TapDots(int count) {
        for (int i = 0; i < count; ++i) {
            Dot* dot = WaitForDot();
            ASSERT_NE(dot, nullptr) << "no dot appeared for tap " << i + 1;
            TapAt(ScreenOf(*dot));
        }
    }
    // Runs until the round's alert is open and done opening.
    AlertDialog* WaitForAlert() {
        for (int i = 0; i < 30 * kFramesPerSecond && Alert() == nullptr; ++i) {
            Frames(1);
        }
        Seconds(0.5);
        return Alert();
    }
    void TapButton(engine::Button& button) {
        TapAt(button.Object().GetComponent<engine::UIRect>()->ScreenRect().Center());
    }
    std::int32_t Stored(const char* key) {
        Quit();  // the store is read as the next start reads it
        engine::KeyValueStore store(_data.Path());
        return store.GetInt(key, -1);
    }

    testsupport::TempDir _data{"tap-dots-test"};
    std::unique_ptr<Program> _program;
    std::int64_t _nextFinger = 1;
};

TEST_F(TapDotsTest, TappedDotsScoreTheBestIsStoredAndComesBackAfterARestart) {
    Launch();
    EXPECT_TRUE(Round().Running());
    EXPECT_EQ(Screen().bestText->GetText(), "Best 0");

    TapDots(1);
    EXPECT_EQ(SoundsPlaying(), std::vector<std::string>{Dot::POP_SOUND});
    TapDots(2);
    EXPECT_EQ(Round().Score(), 3);
    EXPECT_EQ(Screen().scoreText->GetText(), "Score 3");
    EXPECT_EQ(Screen().bestText->GetText(), "Best 3");  // this round's score beats the stored 0

    AlertDialog* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(Round().Running());
    EXPECT_TRUE(LiveDots().empty());
    EXPECT_EQ(alert->Title(), DotsRound::ALERT_TITLE);
    EXPECT_EQ(alert->Body(), "You scored 3: a new best!");
    EXPECT_EQ(alert->singleOkButtonText->GetText(), DotsRound::PLAY_AGAIN);

    // "Play again", tapped on the screen like a player would, starts the next round.
    TapButton(*alert->singleOkButton);
    Seconds(0.5);
    EXPECT_EQ(Alert(), nullptr);
    ASSERT_TRUE(Round().Running());
    EXPECT_EQ(Screen().scoreText->GetText(), "Score 0");
    EXPECT_EQ(Screen().bestText->GetText(), "Best 3");

    TapDots(1);
    alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->Body(), "You scored 1.\nYour best is 3.");
    EXPECT_EQ(Stored(TapDotsKeys::BEST_SCORE), 3);

    // A new start on the same folder: the best is back on the screen, the launches and rounds counted.
    Launch();
    EXPECT_EQ(Screen().bestText->GetText(), "Best 3");
    EXPECT_EQ(Round().Best(), 3);
    EXPECT_EQ(Stored(TapDotsKeys::ROUNDS_PLAYED), 2);
    Launch();
    Quit();
    engine::KeyValueStore store(_data.Path());
    EXPECT_EQ(store.GetInt("sessions_count"), 3);
}

TEST_F(TapDotsTest, MissesAndDotsLeftAloneScoreNothing) {
    Launch();
    Dot* dot = WaitForDot();
    ASSERT_NE(dot, nullptr);
    engine::Weak<engine::SceneObject> first(&dot->Object());
    // Bottom-left corner of the field: never a dot there, dots keep a margin from the edges.
    TapAt({2, 2});
    EXPECT_EQ(Round().Score(), 0);

    const TapDotsSettings* settings = nullptr;
    for (auto* record : App::GetSettings()->GetAllSettings()) {
        if (auto* s = dynamic_cast<TapDotsSettings*>(record)) {
            settings = s;
        }
    }
    ASSERT_NE(settings, nullptr);
    Seconds(settings->dotLifetime + Dot::EXPIRE_SECONDS + 0.1);
    EXPECT_FALSE(first);
    EXPECT_EQ(Round().Score(), 0);
    EXPECT_LE(static_cast<int>(LiveDots().size()), settings->maxDots);
}

TEST_F(TapDotsTest, TheFieldAndTheScoreBarAreDrawn) {
    Launch();
    Dot* dot = WaitForDot();
    ASSERT_NE(dot, nullptr);
    Seconds(0.3);
    const engine::Vector2 at = ScreenOf(*dot);
    engine::RenderSystem& renderer = *_program->Window().Renderer();
    renderer.RequestCapture();
    Frames(1);
    const engine::Color centre = renderer.PixelAt(static_cast<int>(at.x), static_cast<int>(at.y));
    const engine::Color background = renderer.PixelAt(2, 2);
    const engine::Color bar = renderer.PixelAt(engine::Screen::Width() / 2, engine::Screen::Height() - 4);
    EXPECT_NEAR(background.r, 36 / 255.0f, 0.02f);
    EXPECT_NEAR(background.b, 72 / 255.0f, 0.02f);
    // A dot is one of the bright colours of the record, far from the dark field behind it.
    EXPECT_GT(centre.r + centre.g + centre.b, background.r + background.g + background.b + 0.5f);
    EXPECT_LT(bar.r + bar.g + bar.b, 0.5f);
}

TEST(TapDotsSettingsTest, ReadsItsFieldsAndRefusesValuesOutsideTheirRanges) {
    TapDotsSettings s;
    from_json(nlohmann::json::parse(R"({"roundSeconds": 5, "maxDots": 2, "colors": ["#FF0000", [0, 1, 0]]})"),
              s);
    EXPECT_EQ(s.roundSeconds, 5.0f);
    EXPECT_EQ(s.maxDots, 2);
    ASSERT_EQ(s.colors.size(), 2u);
    EXPECT_EQ(s.colors[1], engine::Color(0, 1, 0));
    EXPECT_EQ(s.dotLifetime, TapDotsSettings{}.dotLifetime);

    const char* bad[] = {
        R"({"roundSeconds": 0})",   R"({"maxDots": 0})", R"({"dotRadius": "big"})",
        R"({"spawnInterval": -1})", R"({"colors": []})", R"({"colors": ["red"]})",
    };
    for (const char* text : bad) {
        TapDotsSettings record;
        EXPECT_THROW(from_json(nlohmann::json::parse(text), record), std::invalid_argument) << text;
    }
}

}  // namespace

// Runs under CTest in a process of its own: OpenAL Soft takes its output choice once per process. The
// frames are paced in real time, as the file is written in real time.
TEST(TapDotsSoundTest, ATappedDotIsHeardAndNothingBeforeIt) {
    if (engine::AudioDevice::Shared().IsConfigured()) {
        GTEST_SKIP() << "the audio output was already chosen in this process";
    }
    testsupport::TempDir data("tap-dots-sound");
    const auto wavFile = data / "out.wav";
    ASSERT_TRUE(engine::AudioDevice::Shared().UseFileOutput(wavFile));
    using Clock = std::chrono::steady_clock;
    double tapped = 0, end = 0;
    {
        Program program(Info());
        ProgramOptions options;
        options.headless = true;
        options.dataDir = data.Path().string();
        ASSERT_TRUE(program.Open(options));
        Register(program.GetRuntime());
        program.Start(Services());
        const auto opened = Clock::now();  // the first frame runs the services, which open the device
        auto now = [&] { return std::chrono::duration<double>(Clock::now() - opened).count(); };
        auto next = Clock::now();
        auto frame = [&] {
            program.RunFrames(1);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        };
        while (now() < 0.6) {
            frame();
        }
        auto dots = program.GetRuntime().FindAll<Dot>();
        ASSERT_FALSE(dots.empty());
        const auto at =
            engine::Camera::Main()->WorldToScreen(dots.front()->Object().GetTransform().Position());
        engine::PointerEvents::Push(engine::MakePointerDown(1, at));
        frame();
        tapped = now();
        engine::PointerEvents::Push(engine::MakePointerUp(1, at));
        while (now() < tapped + 0.6) {
            frame();
        }
        end = now();
        ASSERT_EQ(program.GetRuntime().FindAll<DotsRound>().front()->Score(), 1);
    }  // the runtime goes: the device closes and the file is finished

    std::ifstream in(wavFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto wav = engine::ParseWav(bytes, error);
    ASSERT_TRUE(wav) << error;
    auto peak = [&](double from, double to) {
        const auto channels = static_cast<std::size_t>(wav->channels);
        const auto first = static_cast<std::size_t>(std::max(0.0, from) * wav->sampleRate) * channels;
        const auto last =
            std::min(wav->samples.size(), static_cast<std::size_t>(to * wav->sampleRate) * channels);
        float p = 0;
        for (std::size_t i = first; i < last; ++i) {
            p = std::max(p, std::fabs(wav->samples[i]));
        }
        return p;
    };
    // The file's clock starts a little after ours; the windows leave room for that. The pop lasts 0.12 s.
    std::printf("tap dots sound: %.2f s of output, tap at %.2f s, peak before %.5f, after %.4f\n",
                static_cast<double>(wav->FrameCount()) / wav->sampleRate, tapped, peak(0.02, tapped - 0.15),
                peak(tapped - 0.1, std::min(end, tapped + 0.4)));
    EXPECT_LT(peak(0.02, tapped - 0.15), 1e-4f);
    EXPECT_GT(peak(tapped - 0.1, std::min(end, tapped + 0.4)), 0.05f);
}
