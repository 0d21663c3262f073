/*
 * Plays short scripts through a real ScriptRunner inside an engine test runtime and checks what
 * reaches the touch layer, the buttons, the camera and the output text. The fixture builds a
 * screen, a main camera and a canvas. Play then parses a script, wraps it in a new runner and
 * steps frames until it finishes. Script points run from the top left of a 1080x1920 screen while
 * engine points run from the bottom left, so many expected values are the same place with y
 * flipped. Item lists and the renderer are handed over inside Play, so a test has to set them
 * first.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/input/finger.h"
#include "engine/input/touch.h"
#include "engine/input/ui_touch_bridge.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "game/drag_pan_camera.h"
#include "game/pinch_zoom_camera.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class ScriptRunnerTest : public testsupport::EngineTest {
  protected:
    // Screen and Touch each keep a size and both must agree, or taps would land away from the
    // nodes. At 1080x1920 a script point keeps its x and becomes 1920 - y. The camera sees 10
    // units above and below its centre, which makes 1920 / 20 = 96 pixels a unit.
    ScriptRunnerTest() {
        Screen::SetSize(1080, 1920);
        Touch::Of(Rt()).SetScreenSize({1080, 1920});
        Touch::Of(Rt()).SetOverUIQuery(&UIInput::IsOverUI);
        _bridge = std::make_unique<UiTouchBridge>(Touch::Of(Rt()));
        auto& cam = SceneObject::Create("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        auto& c = cam.AddComponent<Camera>();
        c.SetOrthographicSize(10);
        c.SetPixelSize(1080, 1920);
        c.SetMain();
        auto& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UIRect>();
        _canvas = &canvas;
    }
    // The runner goes first because it was given the renderer's raw pointer. Left to the reverse
    // order of the members, the renderer would be destroyed before it.
    ~ScriptRunnerTest() override {
        _runner.reset();
        _bridge.reset();
    }

    // A button whose bottom-left corner is at (x, y) in canvas pixels (origin bottom-left).
    SceneObject& AddButton(const char* name, float x, float y, float w = 200, float h = 120) {
        auto& o = _canvas->CreateChild(name);
        auto& r = o.AddComponent<UIRect>();
        // With both anchors on the same corner the size delta is the button's full size and the
        // anchored position is a plain offset from the canvas corner.
        r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0, 0});
        r.SetSizeDelta({w, h});
        r.SetAnchoredPosition({x, y});
        o.AddComponent<Image>();
        // The listener keeps the pointer and makes a string only when tapped, so the name must
        // outlive the button's last tap. String literals do.
        o.AddComponent<Button>().AddListener([this, name] { _tapped.push_back(name); });
        return o;
    }

    // Each call replaces the runner, and with it the last error, but the scene, the camera, _out
    // and _tapped carry over from one call to the next. The frame limit ends a script that never
    // finishes: at 60 frames a second 2000 frames are about 33 seconds of game time, after which
    // Finished is still false.
    void Play(const std::string& text, bool quitAtEnd = true, std::uint64_t maxFrames = 2000) {
        ScriptError error;
        auto commands = ParseScript(text, error);
        // A failed assertion returns from Play only. The calling test goes on with the previous
        // runner, or with none.
        ASSERT_TRUE(commands) << FormatScriptError(error);
        _runner = std::make_unique<ScriptRunner>(Rt(), std::move(*commands), _out);
        // Null except in the screenshot test, which is how the missing renderer error is reached.
        _runner->SetRenderer(_renderer.get());
        _runner->SetItemsSource(_items);
        _runner->SetQuitAtEnd(quitAtEnd);
        _runner->Start();
        for (std::uint64_t i = 0; i < maxFrames && !_runner->Finished(); ++i) {
            StepFrame();
        }
    }

    SceneObject* _canvas = nullptr;
    std::unique_ptr<UiTouchBridge> _bridge;
    std::unique_ptr<ScriptRunner> _runner;
    std::unique_ptr<RenderSystem> _renderer;
    ScriptItemsSource _items;
    std::ostringstream _out;
    std::vector<std::string> _tapped;
};

TEST_F(ScriptRunnerTest, TapsReachButtonsThroughTheTouchLayerAtScaledPoints) {
    AddButton("Go", 440, 100);      // script y 1700..1820
    AddButton("Other", 440, 1000);  // script y 800..920
    // Script y 1760 is canvas y 160, inside Go's 100 to 220. The tap at 10 10 hits no button and
    // must leave no entry between Other and the second Go.
    Play("tap 540 1760\ntap-node Other\ntap 10 10\ntap-node Go\n");
    EXPECT_FALSE(_runner->Error());
    EXPECT_TRUE(_runner->Finished());
    EXPECT_EQ(_tapped, (std::vector<std::string>{"Go", "Other", "Go"}));
    EXPECT_TRUE(Rt().Loop().QuitRequested());
}

TEST_F(ScriptRunnerTest, ScriptPointsScaleToASmallerScreen) {
    Screen::SetSize(540, 960);
    Touch::Of(Rt()).SetScreenSize({540, 960});
    // The conversions need no commands and no started script, so the runner is built directly. On
    // the half-size screen a point is halved and flipped: script y 0 becomes 960 and script y 1920
    // becomes 0.
    _runner = std::make_unique<ScriptRunner>(Rt(), std::vector<ScriptCommand>{}, _out);
    EXPECT_EQ(_runner->ToScreen({1080, 0}), (Vector2{540, 960}));
    EXPECT_EQ(_runner->ToScreen({540, 1920}), (Vector2{270, 0}));
    EXPECT_EQ(_runner->ToScript({270, 480}), (Vector2{540, 960}));
}

// A node answers to its full name or to the part before "_id:". Other prefixes, even one that
// stops right after the colon, find nothing.
TEST_F(ScriptRunnerTest, ViewRootsAnswerToTheirViewName) {
    auto& dialog = AddButton("FinishDialog_id:4", 100, 100);
    EXPECT_EQ(ScriptRunner::FindVisibleNode(Rt(), "FinishDialog", Screen::Size()), &dialog);
    EXPECT_EQ(ScriptRunner::FindVisibleNode(Rt(), "FinishDialog_id:4", Screen::Size()), &dialog);
    EXPECT_EQ(ScriptRunner::FindVisibleNode(Rt(), "FinishDialog_id:", Screen::Size()), nullptr);
    EXPECT_EQ(ScriptRunner::FindVisibleNode(Rt(), "Finish", Screen::Size()), nullptr);
}

TEST_F(ScriptRunnerTest, OnlyActiveVisibleOnScreenNodesCount) {
    // Each button after Shown fails for one reason of its own: switched off, opacity 0, x 3000 on
    // a 1080 wide screen, or no area. Missing was never created.
    AddButton("Shown", 100, 100);
    AddButton("Inactive", 100, 300).SetActive(false);
    AddButton("Faded", 100, 500).AddComponent<OpacityGroup>().SetOpacity(0);
    AddButton("Away", 3000, 500);
    AddButton("Flat", 100, 700, 0, 0);
    for (const char* name : {"Inactive", "Faded", "Away", "Flat", "Missing"}) {
        EXPECT_EQ(ScriptRunner::FindVisibleNode(Rt(), name, Screen::Size()), nullptr) << name;
    }
    Play("expect-node Shown\nexpect-no-node Inactive\nexpect-no-node Faded\nexpect-no-node Away\n");
    EXPECT_FALSE(_runner->Error());
}

TEST_F(ScriptRunnerTest, AFailedCommandStopsTheScriptAndNamesItsLine) {
    AddButton("Go", 440, 100);
    Play("tap-node Go\n# comment\nexpect-node Missing\ntap-node Go\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(FormatScriptError(*_runner->Error()),
              "script line 3: expect-node Missing: no active, visible node named Missing");
    EXPECT_EQ(_tapped.size(), 1u);  // the line after the failure never ran
    EXPECT_TRUE(Rt().Loop().QuitRequested());

    struct Case {
        std::string script, message;
    };
    // These cases lean on what the fixture still holds: Go is on the canvas, _items is empty and
    // _renderer is null.
    for (const Case& c : std::vector<Case>{
             {"tap-node Missing", "script line 1: tap-node Missing: no active, visible node named Missing"},
             {"expect-no-node Go", "script line 1: expect-no-node Go: node Go is active and visible"},
             {"list-items", "script line 1: list-items: no level is being played"},
             {"screenshot x.png",
              "script line 1: screenshot x.png: there is no renderer to take a screenshot from"},
         }) {
        Play(c.script);
        ASSERT_TRUE(_runner->Error()) << c.script;
        EXPECT_EQ(FormatScriptError(*_runner->Error()), c.message);
    }
}

TEST_F(ScriptRunnerTest, WaitAndFramesPassGameTimeAndFrames) {
    double start = GameTime();
    Play("wait 1.5\n");
    // The script starts at the end of the first frame.
    EXPECT_NEAR(GameTime() - start, 1.5 + 1.0 / 60, 1.0 / 60 + 1e-9);
    start = GameTime();
    Play("frames 30\n");
    // One frame passes before the script starts and 30 more are counted, which makes 31.
    EXPECT_NEAR(GameTime() - start, 31.0 / 60, 1e-9);
}

TEST_F(ScriptRunnerTest, TheEndOfAScriptQuitsOnlyWhenAsked) {
    Play("frames 2\n", false);
    EXPECT_TRUE(_runner->Finished());
    EXPECT_FALSE(Rt().Loop().QuitRequested());
    // The quit command asks the loop to stop even though quitting at the end is off. The current
    // line staying at 1 shows that the frames command was not reached.
    Play("quit\nframes 100\n", false);
    EXPECT_TRUE(Rt().Loop().QuitRequested());
    EXPECT_EQ(_runner->CurrentLine(), 1);
}

TEST_F(ScriptRunnerTest, DragMovesOneFingerAlongTheLineOverItsTime) {
    std::vector<Vector2> seen;
    Vector2 down, up;
    auto onDown = Delegate<void(Finger&)>::FromClosure([&](Finger& f) { down = f.ScreenPosition(); });
    auto onUpdate =
        Delegate<void(Finger&)>::FromClosure([&](Finger& f) { seen.push_back(f.ScreenPosition()); });
    auto onUp = Delegate<void(Finger&)>::FromClosure([&](Finger& f) { up = f.ScreenPosition(); });
    Touch::Of(Rt()).FingerDown().Subscribe(onDown);
    Touch::Of(Rt()).FingerUpdate().Subscribe(onUpdate);
    Touch::Of(Rt()).FingerUp().Subscribe(onUp);
    double start = GameTime();
    Play("drag 100 1820 1000 1820 0.5\n");
    // Script y 1820 is screen y 1920 - 1820 = 100, for both ends of the drag.
    EXPECT_EQ(down, (Vector2{100, 100}));
    EXPECT_EQ(up, (Vector2{1000, 100}));
    EXPECT_NEAR(GameTime() - start, 0.5, 3.0 / 60);
    // Half a second is about 30 frames, so more than 20 updates shows the finger moving in steps
    // and not jumping to the end.
    ASSERT_GT(seen.size(), 20u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].x, seen[i - 1].x);  // always forward
        EXPECT_FLOAT_EQ(seen[i].y, 100);
    }
}

TEST_F(ScriptRunnerTest, PinchSpreadsTwoFingersAboutTheCentre) {
    float firstSpread = 0;
    std::vector<Vector2> lifted;
    auto onUpdate = Delegate<void(Finger&)>::FromClosure([&](Finger&) {
        const auto& fingers = Touch::Of(Rt()).Fingers();
        // Records the spread only at the first update with both fingers down, with 0 standing for
        // not yet recorded. Later updates see the fingers already further apart.
        if (fingers.size() == 2 && firstSpread == 0) {
            firstSpread = Vector2::Distance(fingers[0]->ScreenPosition(), fingers[1]->ScreenPosition());
        }
    });
    auto onUp =
        Delegate<void(Finger&)>::FromClosure([&](Finger& f) { lifted.push_back(f.ScreenPosition()); });
    Touch::Of(Rt()).FingerUpdate().Subscribe(onUpdate);
    Touch::Of(Rt()).FingerUp().Subscribe(onUp);
    Play("pinch 540 960 200 600 0.25\n");
    EXPECT_FLOAT_EQ(firstSpread, 200);
    ASSERT_EQ(lifted.size(), 2u);
    EXPECT_FLOAT_EQ(Vector2::Distance(lifted[0], lifted[1]), 600);
    // The centre keeps its value in both coordinate systems, since 1920 - 960 = 960.
    EXPECT_EQ((lifted[0] + lifted[1]) * 0.5f, (Vector2{540, 960}));
    EXPECT_TRUE(Touch::Of(Rt()).Fingers().empty());
}

TEST_F(ScriptRunnerTest, ItemsAreListedAndTappedWhereTheyAreOnScreen) {
    // The camera shows 10 world units above and below its centre on a 1080x1920 screen: 96 pixels a unit.
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        items = {{"Cat_1", false, {0, 0, 0}}, {"Cat_2", true, {2.5f, -5, 0}}, {"Cat_3", false, {0, 30, 0}}};
        return true;
    };
    Vector2 tapped;
    auto onDown = Delegate<void(Finger&)>::FromClosure([&](Finger& f) { tapped = f.ScreenPosition(); });
    Touch::Of(Rt()).FingerDown().Subscribe(onDown);
    Play("list-items\ntap-item Cat_2\n");
    EXPECT_FALSE(_runner->Error());
    // Cat_2 is 2.5 units right and 5 down: x is 540 + 240 = 780 and script y is 960 + 480 = 1440.
    // Cat_3, 30 units up, lands at 960 - 2880 = -1920. Listing includes items that are off screen,
    // while tapping one is an error.
    EXPECT_EQ(_out.str(),
              "item Cat_1 hidden 540 960\nitem Cat_2 found 780 1440\nitem Cat_3 hidden 540 -1920\n");
    // The touch layer sees the same point with y flipped: 1920 - 1440 = 480.
    EXPECT_EQ(tapped, (Vector2{780, 480}));

    Play("tap-item Cat_3\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(_runner->Error()->why, "item Cat_3 is off screen (at 540 -1920)");
    Play("tap-item Cat_9\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(_runner->Error()->why, "the current level has no item named Cat_9");

    // The hidden item nearest the centre: not the found one, not the one off screen.
    tapped = {};
    Play("tap-hidden\n");
    EXPECT_FALSE(_runner->Error());
    EXPECT_EQ(tapped, (Vector2{540, 960}));
    // Neither item qualifies now: the one in the centre is already found and the hidden one is off
    // screen.
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        items = {{"Cat_2", true, {0, 0, 0}}, {"Cat_3", false, {0, 30, 0}}};
        return true;
    };
    Play("tap-hidden\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(_runner->Error()->why, "no hidden item is on screen");
}

TEST_F(ScriptRunnerTest, FocusZoomsAllTheWayInOnAnItemInsideThePicture) {
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        items = {{"Cat_1", false, {2.5f, -5, 0}}, {"Cat_2", true, {19, 19, 0}}};
        return true;
    };
    // Played before the zoom component is added, so that the missing zoom is what fails and not
    // the item's name.
    Play("focus-item Cat_1\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(_runner->Error()->why, "there is no zooming camera");

    // The game's camera rig: a pinch zoom between 2 and 10 units and a pan held inside a 40 x 40 picture.
    Camera& camera = *Camera::Main();
    auto& pinch = camera.Object().AddComponent<PinchZoomCamera>();
    pinch.clamp = true;
    pinch.clampMin = 2;
    pinch.clampMax = 10;
    pinch.zoom = 10;
    // Damping makes the rig glide towards its target. The test lists the items right after
    // focusing and again five frames later, and equal positions show that no motion was left over.
    pinch.damping = 14;
    auto& drag = camera.Object().AddComponent<DragPanCamera>();
    drag.minXPosition = drag.minYPosition = -20;
    drag.maxXPosition = drag.maxYPosition = 20;
    drag.damping = 16;
    // In the middle of the screen at the closest zoom, with no glide left over: 480 pixels a unit.
    Play("focus-item Cat_1\nlist-items\nframes 5\nlist-items\n");
    EXPECT_FALSE(_runner->Error());
    EXPECT_FLOAT_EQ(camera.OrthographicSize(), 2);
    // Cat_1 sits in the middle. Cat_2 is 16.5 units right of it and 24 up, so x is 540 + 7920 =
    // 8460 and y is 960 - 11520 = -10560.
    EXPECT_EQ(_out.str(),
              "item Cat_1 hidden 540 960\nitem Cat_2 found 8460 -10560\n"
              "item Cat_1 hidden 540 960\nitem Cat_2 found 8460 -10560\n");
    EXPECT_FLOAT_EQ(camera.GetTransform().Position().z, -10);
    // By the picture's corner the view stops at the bounds: 2 units from the top, 1.125 from the side.
    _out.str("");
    Play("focus-item Cat_2\nlist-items\n");
    EXPECT_FALSE(_runner->Error());
    // The camera centre stops at 20 - 1.125 = 18.875 across and 20 - 2 = 18 up. Cat_2 at 19, 19 is
    // then 0.125 right and 1 up, which gives 540 + 60 = 600 and 960 - 480 = 480.
    EXPECT_EQ(_out.str(), "item Cat_1 hidden -7320 12000\nitem Cat_2 found 600 480\n");

    Play("focus-item Cat_9\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_EQ(_runner->Error()->why, "the current level has no item named Cat_9");
}

TEST_F(ScriptRunnerTest, AScreenshotHoldsTheFrameJustDrawn) {
    testsupport::TempDir dir("script-shot");
    _renderer = RenderSystem::ForSurface(108, 192);
    // The renderer has to exist and be installed before Play, which passes its pointer to the
    // runner and steps the frames it draws. The script also lets one frame pass before taking the
    // picture.
    _renderer->Install(Rt().Loop());
    const std::string path = (dir / "shot.png").string();
    Play("frames 1\nscreenshot " + path + "\n");
    EXPECT_FALSE(_runner->Error());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    // The parent folder does not exist, so the command parses well and fails only when the file is
    // written.
    Play("screenshot " + (dir / "no-such-folder" / "x.png").string() + "\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_NE(_runner->Error()->why.find("could not write"), std::string::npos);
}

// find-hidden drags the picture (through the same pan camera a player's finger moves) until the hidden item
// nearest the centre lies clear of the HUD, then taps it where it is; with nothing hidden it does nothing.
TEST_F(ScriptRunnerTest, FindHiddenDragsAnItemOutOfSightIntoTheClearThenTapsIt) {
    Camera& camera = *Camera::Main();
    auto& drag = camera.Object().AddComponent<DragPanCamera>();
    drag.minXPosition = drag.minYPosition = -20;
    drag.maxXPosition = drag.maxYPosition = 20;
    drag.damping = 16;
    // 96 pixels a unit, the view 10 units either side of its centre up and down: the cat 6 right and 8 up is
    // past the screen's right edge, at the height of the HUD's top row; the found one is passed over.
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        // Cat_2 starts at x 540 + 576 = 1116, beyond the right edge at 1080, and at script y 960 -
        // 768 = 192, above the clear area that begins at 290.
        items = {{"Cat_1", true, {0, 0, 0}}, {"Cat_2", false, {6, 8, 0}}};
        return true;
    };
    std::vector<Vector2> downs;
    auto onDown =
        Delegate<void(Finger&)>::FromClosure([&](Finger& f) { downs.push_back(f.ScreenPosition()); });
    Touch::Of(Rt()).FingerDown().Subscribe(onDown);
    Play("find-hidden\n");
    // The streamed reason is evaluated only when the check fails, so an absent error is not
    // dereferenced.
    EXPECT_FALSE(_runner->Error()) << _runner->Error()->why;
    ASSERT_GE(downs.size(), 2u) << "at least one drag before the tap";
    // Computed after the script has run, with the camera where the drags left it. The last finger
    // down is the tap, and the ones before it are drags.
    const Vector2 at = camera.WorldToScreen({6, 8, 0});
    EXPECT_NEAR(downs.back().x, at.x, 1) << "tapped where the cat is now";
    EXPECT_NEAR(downs.back().y, at.y, 1);
    const Vector2 script = _runner->ToScript(downs.back());
    EXPECT_GE(script.x, 108);
    EXPECT_LE(script.x, 972);
    EXPECT_GE(script.y, 290);
    EXPECT_LE(script.y, 1380);
    // Reaching the edge of the clear area would take only 1.5 units across and about 1 up, so more
    // than 3 shows the item being carried well inside it.
    EXPECT_GT(camera.GetTransform().Position().x, 3) << "the picture was dragged left, the camera right";
    EXPECT_GT(camera.GetTransform().Position().y, 3) << "the picture was dragged down, the camera up";

    // Nothing hidden: nothing done, no error.
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        items = {{"Cat_1", true, {0, 0, 0}}};
        return true;
    };
    // The subscription outlives a Play call, so the earlier touches are dropped to make the empty
    // check below meaningful.
    downs.clear();
    Play("find-hidden\n");
    EXPECT_FALSE(_runner->Error());
    EXPECT_TRUE(downs.empty());

    // A cat the camera cannot bring into the clear (past the picture's bounds): an error naming it.
    _items = [](std::vector<ScriptItem>& items, std::string&) {
        // With 10 units in view above its centre and the picture ending at 20, the camera can rise
        // to 10 at most. The cat at 40 then stays 30 units up, at script y -1920.
        items = {{"Cat_3", false, {0, 40, 0}}};
        return true;
    };
    Play("find-hidden\n");
    ASSERT_TRUE(_runner->Error());
    EXPECT_NE(_runner->Error()->why.find("item Cat_3 cannot be brought clear of the HUD"), std::string::npos)
        << _runner->Error()->why;
}

}  // namespace
