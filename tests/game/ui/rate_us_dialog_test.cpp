/*
 * Drives the rating prompt through its stars, buttons and shroud, and checks what each leaves
 * behind in the rate-us service, the analytics lines, the last opened URL and the closed signal. A
 * test starts the services, opens the dialog with a reason as payload, then steps frames, because
 * the dismiss button, the store page and the closing all depend on frames passing. The reason
 * matters: it is repeated in the analytics, and it decides whether the shroud may close the
 * dialog.
 */
#include "game/ui/rate_us_dialog.h"

#include <gtest/gtest.h>

#include "core/services/contracts/i_rate_us_service.h"
#include "core/time_utils.h"
#include "engine/app/application.h"
#include "game/game_signals.h"
#include "game/ui/menu_fixture.h"

namespace {

using namespace menutest;

class RateUsDialogTest : public MenuTest {
  protected:
    // The payload travels as std::any, so a test can also pass an empty one or one of the wrong
    // type. The null check is an EXPECT because gtest's ASSERT macros only work in functions
    // returning void.
    RateUsDialog* Open(std::any reason = std::string("level_end")) {
        auto* d = Show<RateUsDialog>("RateUsDialog", std::move(reason));
        EXPECT_NE(d, nullptr);
        return d;
    }
    IRateUsService& RateUs() { return Get<IRateUsService>(); }
    // An object that is already destroyed counts as hidden, and so does one whose parent is
    // inactive.
    static bool Shown(const engine::Weak<engine::SceneObject>& o) {
        return o.Get() && o->ActiveInHierarchy();
    }

  public:
    // Public because each TEST_F body is a class derived from this one, and C++ does not let a
    // derived class form &RateUsDialogTest::OnClosed for a protected member.
    int closedSignals = 0;
    void OnClosed(const RateUsDialogClosed&) { ++closedSignals; }
};

TEST_F(RateUsDialogTest, ShowingCountsTheShowResetsTheStarsAndHidesTheDismissButtonForASecondAndAHalf) {
    Start();
    // Raised first so that the check after opening proves that showing the dialog clears it.
    RateUs().SetIsNeedToShowRateUsDialog(true);
    // Taken before opening, so the stored stamp can be equal or later but never earlier.
    std::int32_t before = TimeUtils::GetTimestamp("s");
    RateUsDialog* d = Open();
    EXPECT_FALSE(RateUs().IsNeedToShowRateUsDialog());
    EXPECT_EQ(RateUs().ShowRateUsCount(), 1);
    EXPECT_GE(RateUs().ShowRateUsTimeStamp(), before);
    EXPECT_EQ(d->CurrentRate(), -1);
    EXPECT_FALSE(Shown(d->buttonRate));
    EXPECT_TRUE(Shown(d->buttonRateDisabled));
    for (auto& star : d->stars) {
        EXPECT_FALSE(Shown(star));
    }
    EXPECT_EQ(
        Analytics().Lines(),
        (std::vector<std::string>{"pop_up pop_up_id=rate_us_dialog show_reason=time_to_show result=showed"}));

    EXPECT_FALSE(Shown(d->buttonMaybeLater));
    StepFrames(60);  // one second at 60 frames a second
    EXPECT_FALSE(Shown(d->buttonMaybeLater));
    // 60 + 40 frames make about 1.67 seconds, just past the second and a half.
    StepFrames(40);
    EXPECT_TRUE(Shown(d->buttonMaybeLater));

    d->CloseDialog(true);
    Open();
    EXPECT_EQ(RateUs().ShowRateUsCount(), 2) << "every show counts, rated or not";
}

TEST_F(RateUsDialogTest, StarsLightUpToTheChosenOne) {
    Start();
    RateUsDialog* d = Open();
    StepFrames(30);
    // Star indices start at 0, so Star2 is the third star: the rate becomes 2 and three stars
    // light up.
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/Star2"));
    EXPECT_EQ(d->CurrentRate(), 2);
    std::vector<bool> lit;
    for (auto& star : d->stars) {
        lit.push_back(Shown(star));
    }
    EXPECT_EQ(lit, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_TRUE(Shown(d->buttonRate));
    EXPECT_FALSE(Shown(d->buttonRateDisabled));
    EXPECT_TRUE(Audio().played.empty()) << "choosing a star plays nothing";
}

TEST_F(RateUsDialogTest, FiveStarsOpenTheStoreOneFrameLaterFourDoNot) {
    Start();
    Broker().Subscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
    // Index 3 is four stars and index 4 is five; only the second may open the store.
    for (int index : {3, 4}) {
        // Clears the URL left by an earlier pass. Launching is switched off after the reset, so
        // the reset cannot undo it; the URL is still recorded for the checks below.
        engine::Application::ResetToDefaults();
        engine::Application::SetURLLaunchEnabled(false);
        RateUs().SetIsGameRated(false);
        Analytics().events.clear();
        RateUsDialog* d = Open(std::string("settings"));
        StepFrames(30);
        d->OnStarClick(index);
        ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/RateButtonContainer/RateButton"));
        EXPECT_TRUE(RateUs().IsGameRated());
        EXPECT_EQ(engine::Application::LastOpenedURL(), "") << "not before the next frame";
        StepFrame();
        if (index == 4) {
            EXPECT_EQ(engine::Application::LastOpenedURL(),
                      "https://play.google.com/store/apps/details?id=com.vantgames.peekaboocats");
        } else {
            EXPECT_EQ(engine::Application::LastOpenedURL(), "");
        }
        StepFrames(30);
        EXPECT_EQ(Ui().GetOpenedDialogByViewName("RateUsDialog"), nullptr);
        // The result sent is the index plus one, so index 3 reports 4. Closing then adds its own
        // line with 0, even after a rating, and the pop-up line keeps the same show_reason
        // whatever payload was passed.
        EXPECT_EQ(Analytics().Lines(),
                  (std::vector<std::string>{
                      "pop_up pop_up_id=rate_us_dialog show_reason=time_to_show result=showed",
                      "RateUs show_reason=settings rate_result=" + std::to_string(index + 1),
                      "RateUs show_reason=settings rate_result=0"}));
    }
    EXPECT_EQ(closedSignals, 2);
    // The handler is bound to this fixture object, which is destroyed after the test, so the
    // subscription must not outlive it.
    Broker().Unsubscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
}

TEST_F(RateUsDialogTest, TheShroudClosesItEvenWhenClosingIsOff) {
    Start();
    Broker().Subscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
    // An empty payload is allowed and reads as an empty reason, which is not the level-end one, so
    // the shroud may close the dialog.
    RateUsDialog* d = Open(std::any{});
    EXPECT_EQ(d->Reason(), "");
    StepFrames(30);
    d->SetIsCloseEnable(false);
    d->OnShroudClicked();
    StepFrames(30);
    EXPECT_EQ(closedSignals, 1);
    EXPECT_FALSE(RateUs().IsGameRated());
    EXPECT_EQ(Analytics().Lines().back(), "RateUs show_reason= rate_result=0");
    Broker().Unsubscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
}

TEST_F(RateUsDialogTest, AfterALevelTheShroudDoesNotDismissItOnlyItsButtonsDo) {
    Start();
    Broker().Subscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
    RateUsDialog* d = Open(std::string(RateUsDialog::LEVEL_END_REASON));
    StepFrames(30);
    d->OnShroudClicked();
    StepFrames(30);
    EXPECT_EQ(closedSignals, 0)
        << "a tap beside the prompt over the game screen must not start the next level";
    ASSERT_EQ(Ui().GetOpenedDialogByViewName("RateUsDialog"), d);
    // With the two waits above this makes 140 frames, about 2.3 seconds since opening; at 60
    // frames the button was still hidden.
    StepFrames(80);  // the dismiss button shows after a second and a half
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/MaybeLaterButton"));
    StepFrames(30);
    EXPECT_EQ(closedSignals, 1);
    Broker().Unsubscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&RateUsDialogTest::OnClosed>(this));
}

TEST_F(RateUsDialogTest, APayloadThatIsNotTextIsACallersError) {
    Start();
    // 42 is an int, so reading it as a string throws, and the exception passes through Show to the
    // caller.
    EXPECT_THROW(Open(42), std::bad_any_cast);
}

}  // namespace
