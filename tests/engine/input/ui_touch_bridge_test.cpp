// Fingers reaching UI buttons through the touch layer, as a program's input does every frame.

#include "engine/input/ui_touch_bridge.h"

#include <gtest/gtest.h>

#include "engine/input/pointer_event.h"
#include "engine/input/touch.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_test_support.h"

namespace {

using engine::Vector2;

// A canvas with one button, touches fed straight into the runtime's touch layer, and clicks
// counted by the button's own listener. Points (100, 150), (110, 150) and (80, 120) hit the
// button; (100, 350) misses the UI.
class UiTouchBridgeTest : public testsupport::UIRenderTest {
  protected:
    UiTouchBridgeTest() : _bridge(engine::Touch::Of(Rt())) {
        engine::Touch::Of(Rt()).SetOverUIQuery(&engine::UIInput::IsOverUI);
        auto& canvas = MakeCanvas();
        auto& r = Box(canvas.Object(), {50, 100}, {100, 100}, "button");
        r.Object().AddComponent<engine::Image>();
        r.Object().AddComponent<engine::Button>().AddListener([this] { ++clicks; });
        StepFrame();
    }
    void Push(const engine::PointerEvent& e) { engine::Touch::Of(Rt()).Push(e); }

    int clicks = 0;

  private:
    engine::UiTouchBridge _bridge;
};

TEST_F(UiTouchBridgeTest, AFingerLiftedOverTheButtonItWentDownOnClicksIt) {
    Push(engine::MakePointerDown(1, {100, 150}));
    StepFrame();
    // Pressing alone must not click, hence this check between the two frames. The release may
    // drift inside the button, here by 10 to the right.
    EXPECT_EQ(clicks, 0);
    Push(engine::MakePointerUp(1, {110, 150}));
    StepFrame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTouchBridgeTest, ReleasedElsewhereOrStartedElsewhereIsNoClick) {
    Push(engine::MakePointerDown(1, {100, 150}));
    StepFrame();
    Push(engine::MakePointerUp(1, {100, 350}));
    StepFrame();
    // A finger that starts off the UI belongs to the world even when it ends on a button.
    Push(engine::MakePointerDown(2, {100, 350}));
    StepFrame();
    Push(engine::MakePointerUp(2, {100, 150}));
    StepFrame();
    // One check covers both gestures, since a click from either would lift the count above 0.
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTouchBridgeTest, OnlyTheFirstFingerPressesWhileItIsDown) {
    Push(engine::MakePointerDown(1, {100, 150}));
    StepFrame();
    // Finger 2 goes down and up on the button while finger 1 still holds it, and adds no click.
    // Finger 1 keeps its press meanwhile, so its own release brings the count to 1.
    Push(engine::MakePointerDown(2, {80, 120}));
    StepFrame();
    Push(engine::MakePointerUp(2, {80, 120}));
    StepFrame();
    EXPECT_EQ(clicks, 0);
    Push(engine::MakePointerUp(1, {100, 150}));
    StepFrame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
