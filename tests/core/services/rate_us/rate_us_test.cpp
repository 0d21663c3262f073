/*
 * Checks the stored values behind the rating prompt, the rule that allows it and the opening of
 * the store page. The service keeps its values in the player store, so the tests write on one side
 * and read on the other. The store link comes from a settings record, which has to be written
 * before Start().
 */
#include <gtest/gtest.h>

#include "core/services/services_fixture.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Services::RateUsService;
using Vant::Games::Core::Services::ShowRateUsDelegate;

class RateUsTest : public ServicesTest {
  protected:
    RateUsService& RateUs() { return Get<RateUsService>(); }
};

TEST_F(RateUsTest, AFreshInstallMayShowAndReadsAllFalseAndZero) {
    Start();
    // No rule has been set here, and without one the answer is yes.
    EXPECT_TRUE(RateUs().CanShowRateUs());
    EXPECT_FALSE(RateUs().IsNeedToShowRateUsDialog());
    EXPECT_FALSE(RateUs().IsGameRated());
    EXPECT_EQ(RateUs().ShowRateUsTimeStamp(), 0);
    EXPECT_EQ(RateUs().ShowRateUsCount(), 0);
}

TEST_F(RateUsTest, ValuesGoStraightThroughTheStoreAndSurviveARestart) {
    Start();
    RateUs().SetShowRateUsCount(3);
    RateUs().SetShowRateUsTimeStamp(1'700'000'000);
    RateUs().SetIsGameRated(true);
    RateUs().SetIsNeedToShowRateUsDialog(true);
    EXPECT_EQ(RateUs().ShowRateUsCount(), 3);
    // Flags are stored as integers, true as 1. The default of -1 would reveal a missing entry.
    EXPECT_EQ(Store().GetInt("is_rate_game", -1), 1);
    EXPECT_EQ(Store().GetInt("is_show_rate_dialog", -1), 1);
    ASSERT_TRUE(Store().Save());
    ReopenStore();
    EXPECT_EQ(RateUs().ShowRateUsCount(), 3);
    EXPECT_EQ(RateUs().ShowRateUsTimeStamp(), 1'700'000'000);
    EXPECT_TRUE(RateUs().IsGameRated());
    ASSERT_TRUE(Store().SetInt("rate_us_show_count", 5));  // no copy is held
    EXPECT_EQ(RateUs().ShowRateUsCount(), 5);
}

TEST_F(RateUsTest, TheGamesRuleDecides) {
    Start();
    bool allow = false;
    // The function reads allow by reference, so the changed answer below shows that the rule is
    // asked on each call and its result is not kept.
    RateUs().SetCanShowFunc(ShowRateUsDelegate([&] { return allow; }));
    EXPECT_FALSE(RateUs().CanShowRateUs());
    allow = true;
    EXPECT_TRUE(RateUs().CanShowRateUs());
}

TEST_F(RateUsTest, GotoStoreOpensTheConfiguredLinkAndRefusesOtherSchemes) {
    WriteRecord("RateUsSettings", R"("androidStoreURL":"https://store.example/app?id=cats")");
    Start();
    RateUs().GotoStore();
    EXPECT_EQ(engine::Application::LastOpenedURL(), "https://store.example/app?id=cats");
}

TEST_F(RateUsTest, AStoreLinkThatIsNotAWebLinkIsRefusedWithAnError) {
    WriteRecord("RateUsSettings", R"("androidStoreURL":"file:///etc/passwd")");
    Start();
    RateUs().GotoStore();
    EXPECT_EQ(engine::Application::LastOpenedURL(), "");
    // Takes the last error line, so errors logged earlier during the start do not disturb the
    // comparison.
    EXPECT_EQ(
        Logs().Lines(engine::LogLevel::Error).back(),
        "Application: refused to open 'file:///etc/passwd': only http, https and mailto links are opened");
}

}  // namespace
}  // namespace servicestest
