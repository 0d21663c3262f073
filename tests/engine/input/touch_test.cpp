/*
 * Drives the touch service with made-up pointer events and checks the fingers, gestures,
 * selections and world positions that come out. The TouchTest helpers only queue a down, move or
 * up on the service; the events take effect in the next StepFrame, so a test pushes, steps and
 * then looks at the state or at the log its handlers filled. Selection tests add a box-shaped hit
 * target and a tap marker to an object seen by a camera of known scale, which lets pixels be
 * worked out as world units. The last two groups leave that fixture: one feeds the queue behind
 * PointerEvents, the other builds several runtimes in turn.
 */
#include "engine/input/touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/finger_filter.h"
#include "engine/input/pointer_events.h"
#include "engine/input/screen_depth.h"
#include "engine/input/tap_hit_test.h"
#include "engine/input/tap_selectable.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace {

using engine::Finger;
using engine::FingerFilter;
using engine::SceneObject;
using engine::Touch;
using engine::Vector2;
using engine::Vector3;

// An axis-aligned box in world units around its object's position.
struct BoxHitShape : engine::Component, engine::ITapHitTest {
    // Half extents, so the default box is one world unit across, or 192 px under the fixture's
    // camera.
    Vector2 halfSize{0.5f, 0.5f};
    bool enabled = true;
    int order = 0;
    // The edges count as inside, and the object's depth is ignored because only x and y are
    // compared.
    bool HitTest(Vector2 world) const override {
        Vector2 c = GetTransform().Position().XY();
        return std::abs(world.x - c.x) <= halfSize.x && std::abs(world.y - c.y) <= halfSize.y;
    }
    bool HitTestEnabled() const override { return enabled; }
    int HitTestOrder() const override { return order; }
};

// Holds the touch service of the runtime that the base fixture has made current. The base is
// constructed first, so Touch::Current() already has a runtime to belong to when the member is
// bound.
class TouchTest : public testsupport::EngineTest {
  protected:
    // A fixed frame of 0.05 s makes finger ages and press lengths a matter of counting frames:
    // three frames are 0.15 s.
    TouchTest() : touch(Touch::Current()) { Driver().SetFrameSeconds(0.05); }

    // 1080 x 1920 pixels showing 5.625 x 10 world units centred on (cx, cy).
    engine::Camera& MakeCamera(float cx = 0, float cy = 0) {
        SceneObject& o = SceneObject::Create("Main Camera");
        o.GetTransform().SetPosition({cx, cy, -10});
        auto& cam = o.AddComponent<engine::Camera>();
        cam.SetPixelSize(1080, 1920);
        // The orthographic size is half the visible height, so 10 units fill 1920 px. That is 192
        // px per unit, and 1080 / 192 gives the width of 5.625.
        cam.SetOrthographicSize(5);
        return cam;
    }
    // Queues the event and returns. Several calls before one StepFrame put all their events in the
    // same frame, which some tests rely on.
    void Down(std::int64_t id, Vector2 p, bool ctrl = false) {
        touch.Push(engine::MakePointerDown(id, p, ctrl));
    }
    void Move(std::int64_t id, Vector2 p, bool ctrl = false) {
        touch.Push(engine::MakePointerMove(id, p, ctrl));
    }
    void Up(std::int64_t id, Vector2 p, bool ctrl = false) { touch.Push(engine::MakePointerUp(id, p, ctrl)); }
    // Adds a line such as "down 3" to the log each time the event is raised, so one comparison
    // checks both which events came and their order.
    void Record(const char* what, engine::Event<Finger&>& e) {
        e.Subscribe(
            [this, what](Finger& f) { log.push_back(std::string(what) + " " + std::to_string(f.Id())); });
    }

    Touch& touch;
    std::vector<std::string> log;
};

TEST_F(TouchTest, FingerFollowsItsPointerFromDownToUp) {
    Record("down", touch.FingerDown());
    Record("up", touch.FingerUp());
    Down(3, {100, 200});
    StepFrame();
    ASSERT_EQ(touch.Fingers().size(), 1u);
    // The reference is kept across the following frames, which holds as long as the finger is
    // down. It is not used again after the frame that handles the up.
    Finger& f = *touch.Fingers()[0];
    EXPECT_EQ(f.Id(), 3);
    EXPECT_TRUE(f.WentDown());
    EXPECT_EQ(f.StartScreenPosition(), (Vector2{100, 200}));
    EXPECT_EQ(f.LastScreenPosition(), (Vector2{100, 200}));
    Move(3, {150, 180});
    StepFrame();
    EXPECT_FALSE(f.WentDown());
    EXPECT_EQ(f.ScreenPosition(), (Vector2{150, 180}));
    EXPECT_EQ(f.LastScreenPosition(), (Vector2{100, 200}));
    EXPECT_EQ(f.ScreenDelta(), (Vector2{50, -20}));
    // The age is zero in the frame of the down and grows from the next one, so a single frame
    // later it is one frame length.
    EXPECT_NEAR(f.Age(), 0.05f, 1e-6f);
    // A frame without events still moves the current position into the last one; otherwise the old
    // delta of (50, -20) would be reported again.
    StepFrame();
    EXPECT_EQ(f.LastScreenPosition(), (Vector2{150, 180}));
    Up(3, {160, 180});
    StepFrame();
    EXPECT_TRUE(touch.Fingers().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"down 3", "up 3"}));
    StepFrame();
    EXPECT_EQ(touch.FindFinger(3), nullptr);
}

TEST_F(TouchTest, CentreNowAndInThePreviousFrame) {
    Down(0, {100, 100});
    Down(1, {300, 500});
    StepFrame();
    auto fingers = FingerFilter::AllFingers().GetFingers();
    // The centre is the mean of the positions: x is (100 + 300) / 2 = 200 and y is (100 + 500) / 2
    // = 300.
    EXPECT_EQ(Touch::GetScreenCenter(fingers), (Vector2{200, 300}));
    Move(0, {150, 100});
    Move(1, {350, 520});
    StepFrame();
    fingers = FingerFilter::AllFingers().GetFingers();
    EXPECT_EQ(Touch::GetScreenCenter(fingers), (Vector2{250, 310}));
    EXPECT_EQ(Touch::GetLastScreenCenter(fingers), (Vector2{200, 300}));
    // The delta is the centre now minus the centre a frame ago, (250, 310) - (200, 300), not the
    // sum of the fingers' own movements.
    EXPECT_EQ(Touch::GetScreenDelta(fingers), (Vector2{50, 10}));
    Vector2 c;
    // No fingers means no centre, and the call says so through its result.
    EXPECT_FALSE(Touch::TryGetScreenCenter({}, c));
}

// The ratio is meant to be multiplied onto a camera's size: fingers moving apart give less than 1,
// which zooms in. In the "spreading apart" row the gap grows from 200 to 400 px, so 200 / 400 =
// 0.5.
TEST_F(TouchTest, PinchRatioIsPreviousSpreadOverCurrentSpread) {
    struct Case {
        const char* name;
        std::vector<Vector2> from, to;
        float wheel;
        float expected;
    };
    const Case cases[] = {
        {"one finger", {{100, 100}}, {{300, 100}}, 0, 1},
        {"two still fingers", {{100, 100}, {300, 100}}, {{100, 100}, {300, 100}}, 0, 1},
        {"spreading apart", {{400, 500}, {600, 500}}, {{300, 500}, {700, 500}}, 0, 0.5f},
        {"pinching together", {{300, 500}, {700, 500}}, {{400, 500}, {600, 500}}, 0, 2},
        {"moving together without pinching", {{100, 100}, {300, 100}}, {{150, 300}, {350, 300}}, 0, 1},
        {"mouse wheel", {{100, 100}}, {{100, 100}}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            Down(static_cast<int>(i), c.from[i]);
        }
        StepFrame();
        // In the frame of the down each finger's last position equals its current one, so the
        // spread has not changed yet.
        EXPECT_FLOAT_EQ(Touch::GetPinchRatio(FingerFilter::AllFingers().GetFingers()), 1);
        for (std::size_t i = 0; i < c.to.size(); ++i) {
            Move(static_cast<int>(i), c.to[i]);
        }
        if (c.wheel != 0) {
            touch.Push(engine::MakePointerWheel({100, 100}, c.wheel));
        }
        StepFrame();
        EXPECT_FLOAT_EQ(Touch::GetPinchRatio(FingerFilter::AllFingers().GetFingers()), c.expected);
        // The wheel is reported on its own and leaves the pinch ratio at 1; code that zooms by
        // both has to read both.
        EXPECT_FLOAT_EQ(touch.WheelDelta(), c.wheel);
        // Lifting the fingers lets the next row use ids 0 and 1 again as new presses.
        for (std::size_t i = 0; i < c.to.size(); ++i) {
            Up(static_cast<int>(i), c.to[i]);
        }
        StepFrame();
    }
}

TEST_F(TouchTest, CtrlDragSimulatesAPinchAboutTheWindowCentre) {
    // The simulated finger is the mouse mirrored through the middle of this size, (500, 1000). A
    // mouse at x = 600 puts it at 2 * 500 - 600 = 400.
    touch.SetScreenSize({1000, 2000});
    Record("down", touch.FingerDown());
    Record("up", touch.FingerUp());
    const auto mouse = engine::kMousePointerId;
    Down(mouse, {600, 1000}, true);
    StepFrame();
    auto fingers = FingerFilter::AllFingers().GetFingers();
    ASSERT_EQ(fingers.size(), 2u);
    EXPECT_TRUE(touch.SimulatingPinch());
    EXPECT_TRUE(fingers[1]->IsSimulated());
    EXPECT_EQ(fingers[1]->ScreenPosition(), (Vector2{400, 1000}));
    EXPECT_EQ(Touch::GetScreenCenter(fingers), (Vector2{500, 1000}));
    EXPECT_FLOAT_EQ(Touch::GetPinchRatio(fingers), 1);
    Move(mouse, {700, 1000}, true);  // away from the centre: spread 100 -> 200
    StepFrame();
    fingers = FingerFilter::AllFingers().GetFingers();
    EXPECT_FLOAT_EQ(Touch::GetPinchRatio(fingers), 0.5f);
    Move(mouse, {650, 1000}, true);  // back towards it: 200 -> 150
    StepFrame();
    EXPECT_FLOAT_EQ(Touch::GetPinchRatio(FingerFilter::AllFingers().GetFingers()), 200.0f / 150.0f);
    // The position is unchanged; the cleared Ctrl flag on the event is what ends the simulation
    // and removes the second finger.
    Move(mouse, {650, 1000}, false);  // Ctrl released
    StepFrame();
    fingers = FingerFilter::AllFingers().GetFingers();
    EXPECT_EQ(fingers.size(), 1u);
    EXPECT_FALSE(touch.SimulatingPinch());
    Up(mouse, {650, 1000});
    StepFrame();
    // The mirrored finger raised nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"down -1", "up -1"}));
}

// With two fingers already down there is nothing to simulate, so Ctrl must not add a third.
TEST_F(TouchTest, CtrlWithTwoRealFingersSimulatesNothing) {
    Down(0, {100, 100}, true);
    Down(1, {300, 100}, true);
    StepFrame();
    EXPECT_FALSE(touch.SimulatingPinch());
    EXPECT_EQ(touch.Fingers().size(), 2u);
}

TEST_F(TouchTest, FiltersLeaveOutFingersThatStartedOverUI) {
    // The query is put to the position where a finger goes down, and the answer stays with that
    // finger until it lifts.
    touch.SetOverUIQuery([](Vector2 p) { return p.y < 200; });  // a bottom bar of controls
    Down(0, {500, 100});
    Down(1, {500, 900});
    StepFrame();
    Move(0, {500, 800});  // dragged off the bar: still a UI finger
    StepFrame();
    struct Case {
        const char* name;
        FingerFilter filter;
        std::vector<int> ids;
    };
    // The braces hold whether to ignore UI fingers and how many fingers are required. The
    // requirement is applied after UI fingers are left out: here one of two remains, so asking for
    // two gives an empty list, not a partial one.
    const Case cases[] = {
        {"all fingers", FingerFilter::AllFingers(), {0, 1}}, {"ignoring UI", FingerFilter::IgnoringUI(), {1}},
        {"ignoring UI, two required", {true, 2}, {}},        {"all, two required", {false, 2}, {0, 1}},
        {"ignoring UI, one required", {true, 1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        for (Finger* f : c.filter.GetFingers()) {
            ids.push_back(f->Id());
        }
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_TRUE(touch.FindFinger(0)->StartedOverUI());
}

// A touch that hits nothing still raises a tap, with a null selection, while one that starts over
// the UI raises none. The selection handler runs before the tap, and lifting the finger adds no
// second tap.
TEST_F(TouchTest, EveryJudgedTouchRaisesOneTapNamingWhatItSelected) {
    MakeCamera();
    SceneObject& item = SceneObject::Create("Item");
    item.AddComponent<BoxHitShape>();
    auto& selectable = item.AddComponent<engine::TapSelectable>();
    selectable.OnSelect().Subscribe(
        [this](engine::TapSelectable& s) { log.push_back("select " + s.Name()); });
    touch.Tapped().Subscribe([this](const engine::TapEvent& tap) {
        log.push_back("tap " + std::to_string(tap.finger.Id()) + " on " +
                      (tap.selected != nullptr ? tap.selected->Name() : std::string("nothing")));
    });
    touch.SetOverUIQuery([](Vector2 p) { return p.x > 1000; });
    struct Case {
        const char* name;
        Vector2 screen;
        std::vector<std::string> expected;
    };
    // The screen centre (540, 960) is the world origin, where the item stands. Its box reaches 0.5
    // units, or 96 px, to each side, so 200 px misses it.
    const Case cases[] = {
        {"on the item", {540, 960}, {"select Item", "tap 0 on Item"}},
        {"beside the item", {540 + 200, 960}, {"tap 1 on nothing"}},  // 200 px = 1.04 world units
        {"over a UI control", {1050, 960}, {}},
    };
    std::int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Down(id, c.screen);
        StepFrame();
        Up(id, c.screen);
        StepFrame();
        EXPECT_EQ(log, c.expected);
        ++id;
    }
}

// The tap event carries a pointer to what was selected. Once the selection handler has destroyed
// that object, the event is not raised at all, so no handler receives a dangling pointer.
TEST_F(TouchTest, ASelectableDestroyedByItsOwnHandlerTakesItsTapWithIt) {
    MakeCamera();
    SceneObject& item = SceneObject::Create("Item");
    item.AddComponent<BoxHitShape>();
    item.AddComponent<engine::TapSelectable>().OnSelect().Subscribe(
        [](engine::TapSelectable& s) { SceneObject::Destroy(&s.Object()); });
    int taps = 0;
    touch.Tapped().Subscribe([&taps](const engine::TapEvent&) { ++taps; });
    Down(0, {540, 960});
    StepFrame();
    EXPECT_EQ(taps, 0);
}

// Both the hit shape and the TapSelectable must be enabled; the table switches off one at a time
// while the finger stays on the item.
TEST_F(TouchTest, SelectionNeedsAnEnabledShapeUnderTheFingerOutsideUI) {
    MakeCamera();
    SceneObject& item = SceneObject::Create("Item");
    auto& shape = item.AddComponent<BoxHitShape>();
    auto& selectable = item.AddComponent<engine::TapSelectable>();
    int selections = 0;
    selectable.OnSelect().Subscribe([&](engine::TapSelectable&) { ++selections; });
    touch.SetOverUIQuery([](Vector2 p) { return p.x > 1000; });
    struct Case {
        const char* name;
        Vector2 screen;
        bool shapeEnabled;
        bool markerEnabled;
        int expected;
    };
    const Case cases[] = {
        {"on the item", {540, 960}, true, true, 1},
        {"beside the item", {540 + 200, 960}, true, true, 0},  // 200 px = 1.04 world units
        {"shape switched off", {540, 960}, false, true, 0},
        {"marker switched off", {540, 960}, true, false, 0},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selections = 0;
        shape.enabled = c.shapeEnabled;
        selectable.SetEnabled(c.markerEnabled);
        Down(id, c.screen);
        StepFrame();
        Up(id, c.screen);
        StepFrame();
        ++id;
        EXPECT_EQ(selections, c.expected);
    }
    // A finger that starts over a UI control selects nothing even when the item is under it.
    shape.enabled = true;
    selectable.SetEnabled(true);
    // 540 + 2.7 * 192 = 1058.4, which is past the UI limit of 1000, so the finger below is on the
    // item and over the UI at once.
    item.GetTransform().SetPosition({2.7f, 0, 0});  // screen x about 1058
    selections = 0;
    Down(9, {1058, 960});
    StepFrame();
    EXPECT_EQ(selections, 0);
}

TEST_F(TouchTest, HighestHitOrderWinsWhenShapesOverlap) {
    MakeCamera();
    std::string chosen;
    // The highest order is created neither first nor last, so creation order cannot give the right
    // answer by chance. Names are appended to the string, so a second selection would show as
    // well.
    for (auto [name, order] : {std::pair{"Low", 1}, std::pair{"High", 5}, std::pair{"Middle", 3}}) {
        SceneObject& o = SceneObject::Create(name);
        o.AddComponent<BoxHitShape>().order = order;
        o.AddComponent<engine::TapSelectable>().OnSelect().Subscribe(
            [&chosen](engine::TapSelectable& s) { chosen += s.Name(); });
    }
    Down(0, {540, 960});
    StepFrame();
    EXPECT_EQ(chosen, "High");
}

TEST_F(TouchTest, TapIsAShortPressThatHardlyMoved) {
    touch.SetScreenSize({1080, 1920});  // movement limit 54 px
    struct Case {
        const char* name;
        int heldFrames;
        Vector2 detour;
        bool tap;
    };
    // The wobble is about 42 px long, under the limit of 54. The 80 px detour fails although the
    // finger comes back, because the farthest point counts and not the place of the up. The press
    // of 8 held frames lifts 9 frames after its down, at 0.45 s, while those of 2 lift at 0.15 s.
    const Case cases[] = {
        {"quick and still", 2, {0, 0}, true},         {"down and up in one frame", 0, {0, 0}, true},
        {"small wobble", 2, {30, 30}, true},          {"held too long", 8, {0, 0}, false},
        {"dragged away and back", 2, {80, 0}, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        // The handler is kept in a variable because each closure made into a delegate has its own
        // identity; only this one or a copy of it can be unsubscribed. It must go before the row
        // ends, since it refers to the row's local counter.
        auto h = engine::Event<Finger&>::Handler([&](Finger&) { ++taps; });
        touch.FingerTap().Subscribe(h);
        Vector2 p{500, 500};
        Down(id, p);
        // With no held frames the down and the up reach the service in the same StepFrame and must
        // still make a tap.
        if (c.heldFrames > 0) {
            StepFrame();
            Move(id, p + c.detour);
            StepFrames(c.heldFrames - 1);
            Move(id, p);
            StepFrame();
        }
        Up(id, p);
        StepFrame();
        touch.FingerTap().Unsubscribe(h);
        ++id;
        EXPECT_EQ(taps, c.tap ? 1 : 0);
    }
}

// Having shared the screen with another finger rules out a tap for the whole press, even for a
// finger that is alone by the time it lifts. The simulated finger counts as company too.
TEST_F(TouchTest, FingersDownTogetherNeverTapHoweverShortAndStillTheirPress) {
    touch.SetScreenSize({1080, 1920});
    int taps = 0;
    auto h = engine::Event<Finger&>::Handler([&](Finger&) { ++taps; });
    touch.FingerTap().Subscribe(h);
    struct Case {
        const char* name;
        bool secondLiftsFirst;
        bool ctrl;
    } cases[] = {{"a still two-finger press", false, false},
                 {"the second finger lifts first", true, false},
                 {"the one-mouse pinch", false, true}};
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taps = 0;
        Down(id, {500, 500}, c.ctrl);
        if (!c.ctrl) {
            Down(id + 1, {600, 500});
        }
        StepFrame();
        // The frame between the two ups leaves the first finger alone on the screen before it
        // lifts.
        if (c.secondLiftsFirst) {
            Up(id + 1, {600, 500});
            StepFrame();
            Up(id, {500, 500});
        } else {
            Up(id, {500, 500}, c.ctrl);
            if (!c.ctrl) {
                Up(id + 1, {600, 500});
            }
        }
        StepFrame();
        EXPECT_EQ(taps, 0);
        // Each row may use two ids, so stepping by two gives every row fingers not used before.
        id += 2;
    }
    // A finger on its own just after is a tap again.
    Down(id, {500, 500});
    StepFrame();
    Up(id, {500, 500});
    StepFrame();
    EXPECT_EQ(taps, 1);
    touch.FingerTap().Unsubscribe(h);
}

TEST_F(TouchTest, SelectOnTapWaitsForTheTapAndComesBeforeIt) {
    MakeCamera();
    SceneObject& item = SceneObject::Create("Item");
    item.AddComponent<BoxHitShape>();
    item.AddComponent<engine::TapSelectable>().OnSelect().Subscribe(
        [this](engine::TapSelectable&) { log.push_back("select"); });
    // By default the frame of the down already selects. With this timing the selection comes with
    // the tap instead, and ahead of FingerTap, so a tap handler can rely on the selection being
    // made.
    touch.SetSelectTiming(Touch::SelectTiming::OnTap);
    Record("down", touch.FingerDown());
    Record("tap", touch.FingerTap());
    Down(0, {540, 960});
    StepFrame();
    Up(0, {540, 960});
    StepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 0", "select", "tap 0"}));
}

TEST_F(TouchTest, WorldPositionInFrontOfTheCamera) {
    engine::Camera& cam = MakeCamera(2, 3);
    Down(0, {540, 960});
    Down(1, {0, 0});
    StepFrame();
    Finger& centre = *touch.FindFinger(0);
    Finger& corner = *touch.FindFinger(1);
    // The camera stands at z = -10, so a distance of 10 lands on z = 0. Without a camera argument
    // the main camera is used.
    EXPECT_EQ(centre.GetWorldPosition(10), (Vector3{2, 3, 0}));
    Vector3 c = corner.GetWorldPosition(10, &cam);
    EXPECT_FLOAT_EQ(c.x, 2 - 2.8125f);
    EXPECT_FLOAT_EQ(c.y, 3 - 5.0f);
    EXPECT_FLOAT_EQ(c.z, 0);
    // Screen y grows upwards from the bottom, as world y does. From the corner this is 108 / 192 =
    // 0.5625 units right and 192 / 192 = 1 unit up.
    Move(1, {108, 192});
    StepFrame();
    Vector3 d = corner.GetWorldDelta(10);
    EXPECT_FLOAT_EQ(d.x, 0.5625f);
    EXPECT_FLOAT_EQ(d.y, 1);
    // Screen to world onto a plane, and a movement converted the same way.
    auto onPlane = engine::ScreenDepth::OnPlane(4);
    EXPECT_EQ(onPlane.Convert({540, 960}), (Vector3{2, 3, 4}));
    // The depth is a distance from the camera, giving z = -10 + 1 = -9, whereas OnPlane takes the
    // world z itself.
    EXPECT_EQ(engine::ScreenDepth::InFrontOfCamera(1).Convert({540, 960}), (Vector3{2, 3, -9}));
    Vector3 moved = engine::ScreenDepth().ConvertDelta({0, 0}, {1080, 1920});
    EXPECT_FLOAT_EQ(moved.x, 5.625f);
    EXPECT_FLOAT_EQ(moved.y, 10);
}

TEST_F(TouchTest, WithoutACameraWorldPositionsAreReportedNotInvented) {
    Down(0, {10, 10});
    StepFrame();
    // The fallback is the origin together with a log message, so the value alone does not tell a
    // failure from a real position. TryConvert returns false instead and leaves its output as it
    // was.
    EXPECT_EQ(touch.FindFinger(0)->GetWorldPosition(10), (Vector3{0, 0, 0}));
    EXPECT_TRUE(Logs().Contains("Touch: there is no camera to place a finger in the world"));
    Vector3 w{1, 2, 3};
    EXPECT_FALSE(engine::ScreenDepth().TryConvert({10, 10}, w));
    EXPECT_EQ(w, (Vector3{1, 2, 3}));
}

TEST_F(TouchTest, BadEventsAreReportedAndIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Down(0, {nan, 5});
    Move(4, {10, 10});  // no such finger: a hover
    Up(5, {10, 10});    // no such finger
    Down(Touch::kSimulatedFingerId, {10, 10});
    // A query that throws is logged and taken as "not over the UI", so the finger is still
    // created. Of the five events in this frame it is the only one that leaves a finger.
    touch.SetOverUIQuery([](Vector2) -> bool { throw std::runtime_error("query broke"); });
    Down(1, {20, 20});
    StepFrame();
    EXPECT_TRUE(Logs().Contains("Touch: ignored a pointer event whose position is not a number"));
    EXPECT_TRUE(
        Logs().Contains("Touch: ignored a pointer event with the id reserved for the simulated finger"));
    EXPECT_TRUE(Logs().Contains("query broke"));
    ASSERT_EQ(touch.Fingers().size(), 1u);
    EXPECT_EQ(touch.Fingers()[0]->Id(), 1);
    EXPECT_FALSE(touch.Fingers()[0]->StartedOverUI());
}

TEST_F(TouchTest, AThrowingHandlerDoesNotStopTheFrame) {
    touch.FingerDown().Subscribe([](Finger&) { throw std::runtime_error("handler broke"); });
    Record("up", touch.FingerUp());
    Down(0, {10, 10});
    // Down and up fall in one frame, so the up event has to be raised right after a down handler
    // has thrown.
    Up(0, {10, 10});
    StepFrame();
    EXPECT_TRUE(Logs().Contains("handler broke"));
    EXPECT_EQ(log, (std::vector<std::string>{"up 0"}));
}

}  // namespace

namespace {

class TouchBackendTest : public testsupport::EngineTest {};

TEST_F(TouchBackendTest, DrainsTheBackendQueueAndKeepsOnlyTheLeftMouseButton) {
    Touch& touch = Touch::Current();
    engine::PointerEvent right = engine::MakePointerDown(engine::kMousePointerId, {10, 10});
    right.button = 3;
    // This goes into the queue that input backends fill, not straight to the service; the service
    // takes its events from there during the frame.
    engine::PointerEvents::Push(right);
    engine::PointerEvents::Push(engine::MakePointerDown(4, {300, 400}));
    StepFrame();
    ASSERT_EQ(touch.Fingers().size(), 1u);
    EXPECT_EQ(touch.Fingers()[0]->Id(), 4);
    // The rejected button press is taken out of the queue as well, so it cannot come back in a
    // later frame.
    EXPECT_TRUE(engine::PointerEvents::Empty());
}

}  // namespace

namespace {

TEST(TouchService, EachRuntimeGetsItsOwnFreshService) {
    engine::ScopedLogCapture logs;
    // Each round ends with finger 1 still down and its runtime destroyed. A later runtime may get
    // the same address, so the repeats check that the service does not carry the old finger over.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto runtime = std::make_unique<engine::Runtime>();
        Touch& touch = Touch::Current();
        EXPECT_TRUE(touch.Fingers().empty());
        touch.Push(engine::MakePointerDown(1, {5, 5}));
        runtime->Step(0.1);
        EXPECT_EQ(touch.Fingers().size(), 1u);
    }
}

}  // namespace
