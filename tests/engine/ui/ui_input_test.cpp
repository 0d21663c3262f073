/*
 * Checks which control a pointer press reaches and when it becomes a click. The front graphic at
 * the point is found first, by canvas order and then by drawing order, and the control on it or
 * above it in the hierarchy gets the press. A graphic without a usable control still swallows the
 * tap, which is why IsOverUI can be true while Tap returns false. PointerDown and PointerUp share
 * a press that the current runtime holds between the two calls.
 */
#include "engine/ui/ui_input.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_test_support.h"

namespace {

using engine::Button;
using engine::Image;
using engine::OpacityGroup;
using engine::SceneObject;
using engine::UIInput;
using engine::Vector2;

class UIHitTest : public testsupport::UIRenderTest {
  protected:
    // The image gives the button something to hit and to tint. The listener keeps a reference to
    // the counter, so the counter must live as long as the button can be tapped.
    Button& MakeButton(SceneObject& parent, Vector2 pos, Vector2 size, int& clicks,
                       const char* name = "button") {
        auto& r = Box(parent, pos, size, name);
        r.Object().AddComponent<Image>();
        auto& b = r.Object().AddComponent<Button>();
        b.AddListener([&clicks] { ++clicks; });
        return b;
    }
};

TEST_F(UIHitTest, ButtonUnderAnInputBlockingGroupReceivesNoTap) {
    auto& canvas = MakeCanvas();
    int clicks = 0;
    // Covers 50 to 150 both ways, so (100, 100) is its centre.
    MakeButton(canvas.Object(), {50, 50}, {100, 100}, clicks);
    EXPECT_TRUE(UIInput::Tap({100, 100}));
    EXPECT_EQ(clicks, 1);

    // A dialog's shroud: a group that blocks input over a full-screen image, drawn after the button.
    auto& shroud = Box(canvas.Object(), {0, 0}, {200, 400}, "shroud");
    auto& group = shroud.Object().AddComponent<OpacityGroup>();
    shroud.Object().AddComponent<Image>().SetColor({0, 0, 0, 0.85f});
    // The shroud is in front and has no control on it or above it, so the tap ends there and the
    // button below is not tried.
    EXPECT_FALSE(UIInput::Tap({100, 100}));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UIInput::IsOverUI({100, 100}));
    EXPECT_FALSE(UIInput::IsOverInteractable({100, 100}));

    // A fully transparent locker still swallows taps; one that does not block lets them through.
    group.SetOpacity(0);
    EXPECT_FALSE(UIInput::Tap({100, 100}));
    // The group is still at opacity 0 here, so the change in blocking alone decides the next tap.
    group.SetBlocksInput(false);
    EXPECT_TRUE(UIInput::Tap({100, 100}));
    EXPECT_EQ(clicks, 2);
    shroud.Object().SetActive(false);
    EXPECT_TRUE(UIInput::Tap({100, 100}));
    EXPECT_EQ(clicks, 3);
}

TEST_F(UIHitTest, HigherCanvasesCatchFirstAndEmptySpaceIsNotUI) {
    auto& low = MakeCanvas(0, "low");
    auto& high = MakeCanvas(3, "high");
    int lowClicks = 0, highClicks = 0;
    MakeButton(low.Object(), {0, 0}, {100, 100}, lowClicks);
    MakeButton(high.Object(), {50, 50}, {100, 100}, highClicks);
    // (75, 75) lies on both buttons; the canvas with sorting order 3 takes the tap and the lower
    // one hears nothing.
    EXPECT_TRUE(UIInput::Tap({75, 75}));
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    // (25, 25) lies outside the higher button, and an empty part of a canvas does not catch taps.
    EXPECT_TRUE(UIInput::Tap({25, 25}));
    EXPECT_EQ(lowClicks, 1);
    EXPECT_FALSE(UIInput::IsOverUI({190, 390}));
    EXPECT_FALSE(UIInput::Tap({190, 390}));
    // A canvas that takes no input is passed over, so the point that hit the higher button now
    // reaches the lower one.
    high.Object().GetComponent<engine::Canvas>()->SetReceivesInput(false);
    EXPECT_TRUE(UIInput::Tap({75, 75}));
    EXPECT_EQ(lowClicks, 2);
}

TEST_F(UIHitTest, TapsReachTheControlAboveTheHitGraphicWhenInteractable) {
    auto& canvas = MakeCanvas();
    int clicks = 0;
    auto& button = MakeButton(canvas.Object(), {0, 0}, {200, 100}, clicks);
    auto& label = Box(button.Object(), {10, 10}, {50, 50}, "label");
    // Makes the label itself the hit graphic, so the tap has to climb to the parent to find a
    // control.
    label.Object().AddComponent<engine::Text>().SetRaycastTarget(true);
    EXPECT_TRUE(UIInput::Tap({20, 20}));  // on the label: the button above it gets the tap
    EXPECT_EQ(clicks, 1);
    button.SetInteractable(false);
    EXPECT_FALSE(UIInput::Tap({20, 20}));
    EXPECT_TRUE(UIInput::IsOverUI({20, 20}));  // still swallowed
    button.SetInteractable(true);
    auto& group = canvas.Object().AddComponent<OpacityGroup>();
    // The button's own flag is on again; the group on the canvas above it is enough to disable it.
    group.SetInteractable(false);
    EXPECT_FALSE(UIInput::Tap({20, 20}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIHitTest, ReleaseOutsideThePressedControlIsNoClickAndPressedTintShows) {
    auto& canvas = MakeCanvas();
    int a = 0, b = 0;
    auto& first = MakeButton(canvas.Object(), {0, 0}, {100, 100}, a);
    first.SetPressedTint(engine::Color(0.5f, 0.5f, 0.5f, 1));
    MakeButton(canvas.Object(), {100, 0}, {100, 100}, b);
    EXPECT_TRUE(UIInput::PointerDown({50, 50}));
    EXPECT_TRUE(first.IsPressed());
    EXPECT_EQ(first.TargetGraphic()->TintMultiplier(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    // The buttons meet at x = 100, so the release is over the second one. It never got the press,
    // so neither button clicks.
    EXPECT_FALSE(UIInput::PointerUp({150, 50}));
    EXPECT_FALSE(first.IsPressed());
    // The tint is taken back on any release, not just on a click.
    EXPECT_EQ(first.TargetGraphic()->TintMultiplier(), engine::Color::White());
    EXPECT_EQ(a + b, 0);
}

TEST_F(UIHitTest, APressBelongsToItsRuntime) {
    auto& canvas = MakeCanvas();
    int clicks = 0;
    auto& button = MakeButton(canvas.Object(), {50, 50}, {100, 100}, clicks);
    EXPECT_TRUE(UIInput::PointerDown({100, 100}));
    EXPECT_TRUE(button.IsPressed());
    {
        // Another runtime (current while it exists) has no press to release or cancel.
        engine::Runtime other;
        EXPECT_FALSE(UIInput::PointerUp({100, 100}));
        UIInput::CancelPress();
    }
    // With the other runtime gone the first is current again, and its press is untouched by the
    // two calls above.
    EXPECT_TRUE(button.IsPressed());
    EXPECT_TRUE(UIInput::PointerUp({100, 100}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(UIHitTest, RotatedAndScaledRectanglesAreHitWhereTheyAreDrawn) {
    auto& canvas = MakeCanvas();
    int clicks = 0;
    auto& button = MakeButton(canvas.Object(), {100, 200}, {100, 20}, clicks);
    auto& r = *button.Object().GetComponent<engine::UIRect>();
    r.SetPivot({0, 0.5f});
    // The position places the pivot, now the middle of the left edge, so the rotation below turns
    // the button about (100, 200).
    r.SetAnchoredPosition({100, 200});
    button.GetTransform().SetLocalRotation(90);  // now 20 wide, 100 tall, going up from (100, 200)
    EXPECT_TRUE(UIInput::Tap({100, 290}));
    // This point is on the button as it lay before turning; now the button spans x 90 to 110 only.
    EXPECT_FALSE(UIInput::Tap({150, 200}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIHitTest, ButtonListenersRunInOrderAndCanBeRemoved) {
    auto& canvas = MakeCanvas();
    auto& r = Box(canvas.Object(), {0, 0}, {50, 50});
    r.Object().AddComponent<Image>();
    auto& button = r.Object().AddComponent<Button>();
    std::vector<int> order;
    button.AddListener([&] { order.push_back(1); });
    button.AddListener([&] { order.push_back(2); });
    button.AddListener([&] { order.push_back(3); });
    EXPECT_TRUE(UIInput::Tap({10, 10}));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    button.RemoveAllListeners();
    // True means a control took the tap, whether or not it has listeners.
    EXPECT_TRUE(UIInput::Tap({10, 10}));
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(UIHitTest, ToggleRaisesValueChangedWhenItsValueChanges) {
    auto& canvas = MakeCanvas();
    auto& r = Box(canvas.Object(), {0, 0}, {50, 50});
    r.Object().AddComponent<Image>();
    auto& check = Box(r.Object(), {5, 5}, {40, 40}, "check").Object().AddComponent<Image>();
    // The check mark covers the tapped point too. It is kept out of the hit test so that the
    // background image catches the tap.
    check.SetRaycastTarget(false);
    auto& toggle = r.Object().AddComponent<engine::Toggle>();
    toggle.SetCheckGraphic(&check);
    // Assigning the graphic brings it in line with the current value at once, so it is hidden
    // while the toggle is off.
    EXPECT_FALSE(check.Enabled());
    std::vector<bool> seen;
    toggle.OnValueChanged().Subscribe([&](bool v) { seen.push_back(v); });
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);  // same value: no event
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    EXPECT_TRUE(check.Enabled());
    EXPECT_TRUE(UIInput::Tap({10, 10}));
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The value changes but no event is raised, so the count of seen values stays at two.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(toggle.IsOn());
}

TEST_F(UIHitTest, WorldSpaceCanvasIsHitThroughTheCamera) {
    MakeCamera(10);  // 20 pixels per unit, origin at (100, 200)
    StepFrame();     // the camera learns the target size
    auto& o = SceneObject::Create("world canvas");
    o.AddComponent<engine::Canvas>().SetRenderMode(engine::CanvasRenderMode::WorldSpace);
    auto& root = o.AddComponent<engine::UIRect>();
    // 4 x 2 units at 20 pixels each is 80 x 40 pixels around (100, 200). The taps below fall one
    // pixel inside and one pixel outside its edges.
    root.SetSizeDelta({4, 2});
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    int clicks = 0;
    b.AddListener([&] { ++clicks; });
    EXPECT_TRUE(UIInput::Tap({100 + 39, 200 + 19}));
    EXPECT_FALSE(UIInput::Tap({100 + 41, 200}));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
