/*
 * Checks small UI components by setting their fields, stepping frames and reading back what they
 * show. The stepper, the image animation and the loading wheel need just the engine, so they are
 * built by hand and wired before their first frame. The stars counter, the select button and the
 * wheel loader depend on game data, sounds or broker signals, so they run under the menu fixture
 * after Start.
 */
#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/game_signals.h"
#include "game/ui/loading_wheel.h"
#include "game/ui/menu_fixture.h"
#include "game/ui/numeric_stepper.h"
#include "game/ui/select_toggle_button_item.h"
#include "game/ui/stars_counter.h"
#include "game/ui/ui_image_animation.h"
#include "game/ui/wheel_loader.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;

class WidgetsTest : public testsupport::EngineTest {};

TEST_F(WidgetsTest, TheStepperStopsAtItsBoundsAndRaisesNothingThere) {
    auto& o = SceneObject::Create("stepper");
    auto& down = o.CreateChild("down").AddComponent<engine::Button>();
    auto& up = o.CreateChild("up").AddComponent<engine::Button>();
    auto& label = o.CreateChild("value").AddComponent<engine::Text>();
    auto& stepper = o.AddComponent<NumericStepper>();
    stepper.DownNumberButton = &down;
    stepper.UpNumberButton = &up;
    stepper.ValueText = &label;
    // Starting at 98 with a step of 5, one click up would give 103, and the expected 100 shows the
    // clamp. The upper bound is not set here, so this relies on the component's own default.
    stepper.Value = 98;
    stepper.Step = 5;
    stepper.Suffix = " %";
    int raised = 0;
    // Subscribed before the first frame, because the first display update already raises the event
    // and is counted.
    stepper.OnValueChanged.Subscribe(engine::Delegate<void()>([&raised] { ++raised; }));
    StepFrame();
    EXPECT_EQ(label.GetText(), "98 %");
    EXPECT_EQ(raised, 1) << "the first display update raises too";

    up.Click();
    EXPECT_EQ(stepper.Value, 100);
    EXPECT_EQ(label.GetText(), "100 %");
    EXPECT_EQ(raised, 2);
    up.Click();
    EXPECT_EQ(stepper.Value, 100);
    EXPECT_EQ(raised, 2) << "at the bound nothing happens";

    // The lower bound is moved while the stepper is live: 100 - 5 = 95 falls below 96, so the
    // value stops at 96. The second click changes nothing, which leaves three raises: first
    // display, one up, one down.
    stepper.MinValue = 96;
    down.Click();
    EXPECT_EQ(stepper.Value, 96) << "a step past the bound stops at it";
    down.Click();
    EXPECT_EQ(raised, 3);
}

TEST_F(WidgetsTest, TheImageAnimationShowsEachPictureForAtLeastItsFrameTimeAndHoldsWhileOff) {
    auto& o = SceneObject::Create("animation");
    auto& image = o.AddComponent<engine::Image>();
    auto& anim = o.AddComponent<UiImageAnimation>();
    for (int i = 0; i < 3; ++i) {
        anim.sprites.push_back(
            engine::Sprite::Create(engine::Texture::FromPixels(1, 1, {255, 255, 255, 255})));
    }
    anim.image = &image;
    // With frames of 0.1 s, six frames make 0.6 s and fall short of the 0.66 s checked below, so a
    // picture has to stay for at least seven.
    Driver().SetFrameSeconds(0.1);
    StepFrame();
    EXPECT_EQ(image.GetSprite(), anim.sprites[0]);

    std::vector<int> shown;
    int frames = 0;
    // Forty frames are 4 s. At seven frames a picture the fifth entry is reached after about 28,
    // and the comparison after the loop needs at least five entries in the list.
    for (int f = 0; f < 40; ++f) {
        StepFrame();
        ++frames;
        int now = anim.Index();
        if (shown.empty() || shown.back() != now) {
            if (shown.size() > 1) {  // the first picture was already showing before the count began
                EXPECT_GE(frames * 0.1, 0.66 - 1e-6);
            }
            shown.push_back(now);
            frames = 0;
        }
        EXPECT_EQ(image.GetSprite(), anim.sprites[static_cast<std::size_t>(now)]);
    }
    EXPECT_EQ((std::vector<int>(shown.begin(), shown.begin() + 5)), (std::vector<int>{0, 1, 2, 0, 1}));

    anim.IsOn = false;
    int held = anim.Index();
    // Twenty frames are 2 s, enough for several picture changes if the animation were still
    // running.
    StepFrames(20);
    EXPECT_EQ(anim.Index(), held);
}

TEST_F(WidgetsTest, TheWheelTurnsClockwiseOneTurnPerRotationTimeWithoutJumping) {
    auto& o = SceneObject::Create("loader");
    auto& wheel = o.CreateChild("wheel");
    auto& turning = o.AddComponent<LoadingWheel>();
    turning._wheel = &wheel;
    // One turn per second in frames of 0.25 s is a quarter turn a frame, hence the -90 below;
    // clockwise is the negative direction.
    turning._rotationTime = 1;
    Driver().SetFrameSeconds(0.25);
    StepFrame();
    float last = wheel.GetTransform().LocalRotation();
    for (int i = 0; i < 12; ++i) {
        StepFrame();
        float now = wheel.GetTransform().LocalRotation();
        // The step has to stay at -90 across a full turn too, so an angle that wrapped back to 0
        // would fail here.
        EXPECT_NEAR(now - last, -90, 0.5) << "frame " << i;
        last = now;
    }
    EXPECT_LT(last, -720) << "loops continue beyond one turn";
}

class MenuWidgetsTest : public menutest::MenuTest {};

TEST_F(MenuWidgetsTest, TheStarsCounterFollowsTheBalance) {
    Start();
    auto& data = Get<IGamePlayDataService>();
    data.AddStars(7, false);
    Rt().GetTemplates().Register("Counter", [](SceneObject& root) {
        // The text is added first so that the counter's field can point to it while the template
        // is being built.
        auto& text = root.AddComponent<engine::Text>();
        root.AddComponent<StarsCounter>().textField = &text;
    });
    SceneObject* made = Rt().GetTemplates().Instantiate("Counter");
    engine::Text* shown = made->GetComponent<engine::Text>();
    EXPECT_EQ(shown->GetText(), "7") << "the balance at creation";
    data.AddStars(5, true);
    // The label follows within the AddStars call, with no frame stepped in between.
    EXPECT_EQ(shown->GetText(), "12");
    data.AddStars(1, false);  // no UpdateCoinsAmount: the label waits for the next one
    EXPECT_EQ(shown->GetText(), "12");
    Broker().Dispatch(UpdateCoinsAmount{});
    // The signal carries no amount; the counter reads the balance afresh, 7 + 5 + 1 = 13, and so
    // catches up on the silent addition.
    EXPECT_EQ(shown->GetText(), "13");
}

TEST_F(MenuWidgetsTest, TheSelectButtonPlaysCallsItsOwnerAndSwitchesLooks) {
    Start();
    Rt().GetTemplates().Register("Select", [](SceneObject& root) {
        auto& item = root.AddComponent<SelectToggleButtonItem>();
        item.enabledState = &root.CreateChild("on");
        item.disabledState = &root.CreateChild("off");
    });
    auto* item = Rt().GetTemplates().Instantiate("Select")->GetComponent<SelectToggleButtonItem>();
    int selected = 0;
    item->OnSelect = engine::Delegate<void()>([&selected] { ++selected; });
    item->OnToggleButtonClick();
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap:ui:random"}));
    item->SetDisabled();
    EXPECT_FALSE(item->enabledState->ActiveSelf());
    EXPECT_TRUE(item->disabledState->ActiveSelf());
    item->SetEnabled();
    EXPECT_TRUE(item->enabledState->ActiveSelf());
    SceneObject::Destroy(&item->Object());
    StepFrame();
}

TEST_F(MenuWidgetsTest, TheWheelLoaderFollowsProgressAndItsCancelButtonWaitsHalfASecond) {
    Start();
    auto* loader = Show<WheelLoader>("WheelLoader");
    ASSERT_NE(loader, nullptr);
    engine::Button* cancel = loader->cancelButton.Get();
    EXPECT_FLOAT_EQ(loader->progressBar->FillAmount(), 0);
    EXPECT_FALSE(cancel->Object().ActiveSelf());
    EXPECT_FALSE(cancel->Interactable());
    Broker().Dispatch(OnLoadingImageProgress{0.4f});
    EXPECT_FLOAT_EQ(loader->progressBar->FillAmount(), 0.4f);
    // The wait is bracketed instead of pinned to one frame: still off after 25 frames, on after
    // 35.
    StepFrames(25);
    EXPECT_FALSE(cancel->Interactable());
    StepFrames(10);
    EXPECT_TRUE(cancel->Interactable());
    EXPECT_TRUE(cancel->Object().ActiveSelf());

    loader->CloseDialog(false);
    EXPECT_FALSE(cancel->Interactable()) << "off as soon as the loader starts to close";

    // Closed within its first half second, it never turns the button on.
    auto* quick = Show<WheelLoader>("WheelLoader");
    // Held weakly because the button may be destroyed together with its dialog while the frames
    // below run; the check is made only if it still exists.
    engine::Weak<engine::Button> quickCancel = quick->cancelButton;
    quick->CloseDialog(false);
    StepFrames(10);
    if (quickCancel) {
        EXPECT_FALSE(quickCancel->Interactable());
    }
    // Runs on well past the half second, so a delayed switch-on left over from the closed loader
    // would come due inside this test.
    StepFrames(60);
}

}  // namespace
