#include "engine/backends/sdl/sdl_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "engine/input/pointer_events.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace {

struct TickHost : engine::Component {};

class SdlAppTest : public testsupport::EngineTest {
  protected:
    // The queue does not belong to a runtime, so events left by an earlier test would otherwise
    // show up in this one's counts.
    SdlAppTest() { engine::PointerEvents::Clear(); }

    // A dark camera and, on an overlay canvas, a green 520 x 160 button 260 reference pixels from the
    // bottom: at half scale its centre is (270, 130). Returns how often the button was clicked.
    std::shared_ptr<int> BuildButtonScene() {
        auto& camObj = engine::SceneObject::Create("Main Camera");
        auto& cam = camObj.AddComponent<engine::Camera>();
        cam.SetBackgroundColor(engine::Color::FromBytes(30, 24, 40));
        cam.SetMain();
        auto& ui = engine::SceneObject::Create("UI");
        ui.AddComponent<engine::Canvas>();
        ui.AddComponent<engine::UIRect>();
        auto& buttonObj = ui.CreateChild("Button");
        auto& rect = buttonObj.AddComponent<engine::UIRect>();
        // Both anchors are the middle of the bottom edge, so the size below is the button's full
        // size and the position is measured from that point.
        rect.SetAnchors({0.5f, 0}, {0.5f, 0});
        rect.SetSizeDelta({520, 160});
        rect.SetAnchoredPosition({0, 260});
        buttonObj.AddComponent<engine::Image>().SetColor(engine::Color::FromBytes(80, 170, 120));
        // The listener holds its own share of the counter, so the count stays valid whichever of
        // the scene and the caller lets go first.
        auto clicks = std::make_shared<int>(0);
        buttonObj.AddComponent<engine::Button>().AddListener([clicks] { ++*clicks; });
        return clicks;
    }
};

TEST_F(SdlAppTest, HeadlessRunTakesTheProgramsTitleAndWritesAScreenshotOfTheLastFrame) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;  // the same pixels on every run
    options.title = "Window Title";
    ASSERT_TRUE(app.Open(options));
    EXPECT_STREQ(SDL_GetWindowTitle(app.Window()), "Window Title");
    EXPECT_TRUE(app.Renderer()->IsSoftware());
    BuildButtonScene();
    std::string shot = (DataDir() / "shot.png").string();
    // Set before the run, because the picture is taken from the run's last frame.
    app.SetScreenshotPath(shot);
    app.Run(3);
    EXPECT_EQ(app.FramesRun(), 3u);
    EXPECT_EQ(Rt().GetClock().FrameCount(), 3u);
    auto image = engine::Texture::LoadPng(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 960);
    // The button sits at the bottom centre, green, over the camera's background.
    engine::Color button = image->GetPixel(270, 960 - 130);
    // Image rows count down from the top while the button's centre is 130 up from the bottom,
    // hence row 960 - 130 = 830. Comparing channels instead of exact values is enough to tell the
    // green button from the bluish background.
    EXPECT_GT(button.g, button.r);
    EXPECT_GT(button.g, button.b);
    engine::Color backdrop = image->GetPixel(270, 100);
    EXPECT_LT(backdrop.g, backdrop.b);
    EXPECT_TRUE(Logs().Contains("Screenshot written to " + shot));
}

TEST_F(SdlAppTest, WindowEventsBecomeLoopNoticesAndPointerEvents) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    std::vector<bool> background, focus;
    Rt().Loop().BackgroundChanged().Subscribe([&](bool b) { background.push_back(b); });
    Rt().Loop().FocusChanged().Subscribe([&](bool f) { focus.push_back(f); });

    // One event is reused for the window notices below; its type stays the same and the sub-event
    // changes.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    app.HandleEvent(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    app.HandleEvent(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    app.HandleEvent(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    app.HandleEvent(e);
    // Losing focus counts as going to the background as well, so the four events give two full
    // rounds here but just one in the focus list.
    EXPECT_EQ(background, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));

    // Window points map to render pixels with y up.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    app.HandleEvent(down);
    SDL_Event finger{};
    finger.type = SDL_FINGERUP;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    app.HandleEvent(finger);
    auto events = engine::PointerEvents::Drain();
    // Stops the test if the count is off, because the checks below index both events.
    ASSERT_EQ(events.size(), 2u);
    // The render target may differ in size from the 540x960 window, so the expected positions are
    // scaled by it. On a target of the same size the mouse point (10, 20) would become (10, 940).
    engine::Vector2 size = app.Renderer()->TargetSize();
    EXPECT_EQ(events[0].kind, engine::PointerKind::Down);
    // The mouse has the fixed id -1, while a finger brings its own.
    EXPECT_EQ(events[0].id, -1);
    EXPECT_FLOAT_EQ(events[0].position.x, 10 * size.x / 540);
    EXPECT_FLOAT_EQ(events[0].position.y, size.y - 20 * size.y / 960);
    EXPECT_EQ(events[1].kind, engine::PointerKind::Up);
    EXPECT_EQ(events[1].id, 7);
    EXPECT_TRUE(events[1].isTouch);
    // Finger coordinates are fractions of the window measured from the top, so 0.25 down is 0.75
    // up.
    EXPECT_FLOAT_EQ(events[1].position.y, size.y * 0.75f);
    EXPECT_TRUE(engine::PointerEvents::Empty());

    // Closing the window does not end anything by itself; it sets the loop's quit request, which a
    // running loop acts on.
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    app.HandleEvent(e);
    EXPECT_TRUE(Rt().Loop().QuitRequested());
}

// Six events go in and five come out, because the mouse copy of a touch is dropped. Without that,
// one touch would be reported twice, as a finger and as a mouse.
TEST_F(SdlAppTest, MouseButtonsMotionWheelAndFingersKeepTheirDetails) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONUP;
    right.button.button = SDL_BUTTON_RIGHT;
    app.HandleEvent(right);
    SDL_Event touchAsMouse = right;  // SDL's mouse copy of a touch: the finger event stands for it
    touchAsMouse.button.which = SDL_TOUCH_MOUSEID;
    app.HandleEvent(touchAsMouse);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    app.HandleEvent(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    // A flipped wheel reports its movement with the sign reversed, so 2 has to arrive as -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    app.HandleEvent(wheel);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // A negative finger id comes out positive, here 3, which keeps it apart from the mouse's
    // negative id.
    finger.tfinger.fingerId = -3;
    app.HandleEvent(finger);
    finger.type = SDL_FINGERMOTION;
    app.HandleEvent(finger);

    auto events = engine::PointerEvents::Drain();
    // The loop below indexes the five expected rows by the number of events, so a different count
    // must stop the test here.
    ASSERT_EQ(events.size(), 5u);
    struct Expected {
        engine::PointerKind kind;
        std::int64_t id;
        int button;
        float wheel;
        bool isTouch;
    } expected[] = {
        {engine::PointerKind::Up, -1, SDL_BUTTON_RIGHT, 0, false},
        {engine::PointerKind::Move, -1, 0, 0, false},
        {engine::PointerKind::Wheel, -1, 0, -2, false},
        {engine::PointerKind::Down, 3, 0, 0, true},
        {engine::PointerKind::Move, 3, 0, 0, true},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].button, expected[i].button);
        EXPECT_FLOAT_EQ(events[i].wheel, expected[i].wheel);
        EXPECT_EQ(events[i].isTouch, expected[i].isTouch);
    }
}

TEST_F(SdlAppTest, QuitEndsAnOpenEndedRunAndTheButtonTakesATap) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    auto clicks = BuildButtonScene();
    app.Run(1);
    // The point is the button's centre in render pixels with y up. The click listener has already
    // run when Tap returns, so the count can be checked without another frame.
    EXPECT_TRUE(engine::UIInput::Tap({270, 130}));
    EXPECT_EQ(*clicks, 1);
    int frames = 0;
    // Subscribed after the first run, so the count covers the frames of the second run alone.
    Rt().Loop().Stage(engine::FrameStage::Tick).Subscribe([&] {
        if (++frames == 4) {
            Rt().Loop().RequestQuit();
        }
    });
    // Zero sets no frame limit, so the quit request from the fourth tick is what ends this run. No
    // fifth tick follows it.
    app.Run(0);
    EXPECT_EQ(frames, 4);
}

// A window whose frames change nothing waits between them (for an event, or at most a tenth of a second)
// instead of running sixty a second; a routine due sooner cuts the wait short. The game clock still
// follows the real one.
// Through the GL driver (hence the suite's name: its leak check is off).
using SdlAppGpuTest = SdlAppTest;
TEST_F(SdlAppGpuTest, AnIdleWindowWaitsForEventsAndRoutinesInsteadOfRunningFrames) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;  // windowed, on the offscreen driver's GL
    ASSERT_TRUE(app.Open(options));
    if (app.Renderer()->IsSoftware()) {
        GTEST_SKIP() << "only an accelerated renderer leaves unchanged frames undrawn";
    }
    BuildButtonScene();
    using clock = std::chrono::steady_clock;
    app.Run(3);  // the first frame draws (and the window's first events arrive)
    const std::uint64_t waited = app.IdleWaits();
    const double gameStart = Rt().GetClock().GameTime();
    const auto start = clock::now();
    app.Run(6);
    const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
    EXPECT_EQ(app.IdleWaits() - waited, 6u);
    EXPECT_GE(elapsed, 0.5) << "six frames of a tenth of a second, not of a sixtieth";
    // A run's first frame is a nominal sixtieth; the others are the real time between frames.
    EXPECT_NEAR(Rt().GetClock().GameTime() - gameStart, 1.0 / 60 + 0.5, 0.2) << "the clock follows the waits";

    // A routine due every 30 ms shortens each wait to it.
    int ticks = 0;
    auto& host = engine::SceneObject::Create("Ticker").AddComponent<TickHost>();
    host.StartRoutine([](int& n) -> engine::Routine {
        for (;;) {
            ++n;
            co_await engine::Seconds(0.03);
        }
    }(ticks));
    const auto tickStart = clock::now();
    app.Run(20);
    const double tickElapsed = std::chrono::duration<double>(clock::now() - tickStart).count();
    EXPECT_LT(tickElapsed, 1.5) << "waits of 30 ms, not of 100";
    EXPECT_GE(ticks, 8);
}

// The host-driven frame: each StepFrame is one whole frame (1/60 s headless); RunHosted hands the end of the
// run to its callback once.
TEST_F(SdlAppTest, OneHostedFrameAtATimeAndTheRunsEndIsHandedOver) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    BuildButtonScene();
    EXPECT_TRUE(app.StepFrame());
    EXPECT_TRUE(app.StepFrame());
    EXPECT_EQ(app.FramesRun(), 2u);
    EXPECT_EQ(Rt().GetClock().FrameCount(), 2u);
    // Headless time advances by a fixed 1/60 s per frame, not by the wall clock, which is why such
    // a tight tolerance holds.
    EXPECT_NEAR(Rt().GetClock().GameTime(), 2.0 / 60, 1e-9);

    int frames = 0;
    // The two frames stepped above came before this subscription, so the quit falls on the third
    // hosted frame.
    Rt().Loop().Stage(engine::FrameStage::Tick).Subscribe([&] {
        if (++frames == 3) {
            Rt().Loop().RequestQuit();
        }
    });
    int ended = 0;
    app.RunHosted([&] { ++ended; });  // the desktop runs the hosted frames itself
    // RunHosted has returned by now with the run over, so both counts can be read directly.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ended, 1);
}

TEST_F(SdlAppTest, AHostedFrameHandlesThePlatformsEventsFirst) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    BuildButtonScene();
    EXPECT_TRUE(app.StepFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Goes into SDL's own queue instead of HandleEvent, so the app has to fetch it itself during
    // StepFrame.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(app.StepFrame());  // the window asked to close: the host stops calling
    // The frame that met the quit event is still counted, although its return value tells the host
    // to stop.
    EXPECT_EQ(app.FramesRun(), 2u);
}

}  // namespace
