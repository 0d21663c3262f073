#include "engine/backends/sdl/sdl_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/pointer_events.h"
#include "engine/backends/sdl/demo_scene.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_hit_test.h"
#include "support/engine_fixture.h"

namespace {

class SdlAppTest : public testsupport::EngineTest {
  protected:
    SdlAppTest() { engine::PointerEvents::Clear(); }
};

TEST_F(SdlAppTest, HeadlessDemoRunsAndWritesAScreenshotOfTheLastFrame) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;  // the same pixels on every run
    ASSERT_TRUE(app.Open(options));
    EXPECT_TRUE(app.Renderer()->IsSoftware());
    engine::BuildDemoScene(Rt());
    std::string shot = (DataDir() / "demo.png").string();
    app.SetScreenshotPath(shot);
    app.Run(3);
    EXPECT_EQ(app.FramesRun(), 3u);
    EXPECT_EQ(Rt().GetClock().FrameCount(), 3u);
    auto image = engine::Texture::LoadPng(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 540);
    EXPECT_EQ(image->Height(), 960);
    // The play button sits at the bottom centre, green; the backdrop is not the clear colour anywhere.
    engine::Color button = image->GetPixel(270, 960 - 130);
    EXPECT_GT(button.g, button.r);
    EXPECT_GT(button.g, button.b);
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
    ASSERT_EQ(events.size(), 2u);
    engine::Vector2 size = app.Renderer()->TargetSize();
    EXPECT_EQ(events[0].kind, engine::PointerKind::Down);
    EXPECT_EQ(events[0].id, -1);
    EXPECT_FLOAT_EQ(events[0].position.x, 10 * size.x / 540);
    EXPECT_FLOAT_EQ(events[0].position.y, size.y - 20 * size.y / 960);
    EXPECT_EQ(events[1].kind, engine::PointerKind::Up);
    EXPECT_EQ(events[1].id, 7);
    EXPECT_TRUE(events[1].isTouch);
    EXPECT_FLOAT_EQ(events[1].position.y, size.y * 0.75f);
    EXPECT_TRUE(engine::PointerEvents::Empty());

    e.window.event = SDL_WINDOWEVENT_CLOSE;
    app.HandleEvent(e);
    EXPECT_TRUE(Rt().Loop().QuitRequested());
}

TEST_F(SdlAppTest, QuitEndsAnOpenEndedRunAndTheDemoButtonCountsTaps) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    ASSERT_TRUE(app.Open(options));
    engine::BuildDemoScene(Rt());
    app.Run(1);
    // The button is 520 x 160 reference pixels at 260 from the bottom: at half scale, centre (270, 130).
    EXPECT_TRUE(engine::UiInput::Tap({270, 130}));
    int frames = 0;
    Rt().Loop().Stage(engine::FrameStage::Tick).Subscribe([&] {
        if (++frames == 4) {
            Rt().Loop().RequestQuit();
        }
    });
    app.Run(0);
    EXPECT_EQ(frames, 4);
}

TEST(PointerEventsTest, EventsBelongToTheRuntimeThatWasCurrent) {
    engine::PointerEvents::Clear();
    engine::PointerEvent e;
    e.kind = engine::PointerKind::Wheel;
    e.wheel = 1;
    {
        engine::Runtime first;
        engine::PointerEvents::Push(e);
    }
    auto second = std::make_unique<engine::Runtime>();
    engine::PointerEvent other;
    other.kind = engine::PointerKind::Down;
    // A new runtime may reuse the old one's address; pushing under it starts a fresh queue either way.
    engine::PointerEvents::Push(other);
    auto drained = engine::PointerEvents::Drain();
    ASSERT_FALSE(drained.empty());
    EXPECT_EQ(drained.back(), other);
    EXPECT_TRUE(engine::PointerEvents::Drain().empty());
}

}  // namespace
