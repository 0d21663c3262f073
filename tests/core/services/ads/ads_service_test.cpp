// The ads service on a real host and main loop with a controlled clock, over a scripted SDK.

#include "core/services/ads/ads_service.h"

#include <gtest/gtest.h>

#include "core/services/ads/ads_fixture.h"

namespace adstest {
namespace {

using Vant::Games::Core::Services::Callback;

const std::string PREFIX = "[Vant.Games.Core.Services.AdsService] ";

// Uses Start instead of StartAndSetUp so that readiness begins false and holds the routine at each
// stage: the interstitial must be ready before the rewarded load is requested, and the rewarded ad
// before the banner is created.
TEST_F(AdsTest, ManualStartInitialisesTheSdkASecondLaterAndSetsUpInOrder) {
    Start();
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Service run"));
    Ads().RunServiceManual();
    // The checks sit on either side of the one-second pause, at 0.9 s and 1.05 s.
    Driver().AdvanceSeconds(0.9);
    EXPECT_EQ(Analytics().manualStarts, 0);
    EXPECT_EQ(Sdk().initializeCalls, 0);
    Driver().AdvanceSeconds(0.15);
    EXPECT_EQ(Analytics().manualStarts, 1);
    EXPECT_EQ(Sdk().sdkKey, "key");
    EXPECT_TRUE(Sdk().userConsent);
    EXPECT_EQ(Sdk().initializeCalls, 1);

    // No frame is stepped between this event and the checks, so the first interstitial load has to
    // be requested inside the handler.
    Sdk().Events().SdkInitialized.Raise();
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> OnSdkInitializedEvent"));
    EXPECT_EQ(Sdk().interstitialLoads, std::vector<std::string>{"inter"});
    EXPECT_TRUE(Sdk().rewardedLoads.empty());
    // Rewarded events are not handled before the first interstitial has loaded.
    Sdk().Events().RewardedLoadFailed.Raise("reward", 204);
    EXPECT_FALSE(Logs().Contains(PREFIX + "[ADS] -> Rewarded Ad Load Failed: 204"));
    StepFrames(5);
    Sdk().interstitialReady = true;
    StepFrame();
    EXPECT_EQ(Sdk().rewardedLoads, std::vector<std::string>{"reward"});
    EXPECT_TRUE(Sdk().bannersCreated.empty());
    // The second gate works like the first: one frame after the rewarded ad is ready the banner is
    // created, at the bottom of the screen.
    Sdk().rewardedReady = true;
    StepFrame();
    EXPECT_EQ(Sdk().bannersCreated, std::vector<std::string>{"banner"});
    EXPECT_EQ(Sdk().bannerPosition, sdk::ads::BannerPosition::BottomCenter);
}

// The ad is ready here, so the 10 s first delay alone holds it back; set-up has used up little
// more than one second of it.
TEST_F(AdsTest, BeforeTheFirstDelayNothingIsShownButInputIsBlockedAndReleasedAndTheCallbackRuns) {
    StartAndSetUp();
    int called = 0;
    Ads().ShowInterstitial(Callback([&] { ++called; }), "level_end", false);
    // No ad: no 1.5 s wait, everything within the call.
    EXPECT_EQ(ui, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(Sdk().interstitialShows.empty());
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] Interstitial -> Try show video ad: placement:level_end"));
}

// A skipped request does nothing at all: no input signals and no callback. That differs from a
// request that is merely too early, which still blocks and releases input and calls back. Using
// the flag clears it.
TEST_F(AdsTest, SkipFlagDropsExactlyOneRequest) {
    StartAndSetUp();
    int called = 0;
    Ads().SetIsNeedToSkipInterstitial(true);
    Ads().ShowInterstitial(Callback([&] { ++called; }), "a", false);
    EXPECT_TRUE(ui.empty());
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(Ads().IsNeedToSkipInterstitial());
    // Still before the first delay, so no ad is shown, but the normal path runs again: the two
    // entries are one "start" and one "end".
    Ads().ShowInterstitial(Callback([&] { ++called; }), "a", false);
    EXPECT_EQ(ui.size(), 2u);
    EXPECT_EQ(called, 1);
}

TEST_F(AdsTest, AShownInterstitialMutesReportsAndReleasesInputAfterTheWait) {
    StartAndSetUp();
    // Ten more seconds on top of the set-up carry game time past the first delay.
    Driver().AdvanceSeconds(10);
    std::vector<bool> mutes;
    Ads().OnMuteGame().Subscribe([&](bool m) { mutes.push_back(m); });
    int called = 0;
    Ads().ShowInterstitial(Callback([&] { ++called; }), "pause", false);
    EXPECT_EQ(Sdk().interstitialShows, std::vector<std::string>{"inter"});
    EXPECT_TRUE(Sdk().muted);
    EXPECT_EQ(mutes, std::vector<bool>{true});
    // Showing sends two reports, availability first and then the start. The watch report has to
    // wait for the close.
    ASSERT_EQ(Analytics().sent.size(), 2u);
    EXPECT_EQ(Analytics().sent[0].operation, "VideoAdsAvailable");
    EXPECT_EQ(Analytics().sent[0].param, (ParameterMap{{"ad_type", std::string("interstitial")},
                                                       {"placement", std::string("pause")},
                                                       {"result", std::string("success")},
                                                       {"connection", true}}));
    EXPECT_EQ(Analytics().sent[0].type, AnalyticSendType::AppMetrica);
    EXPECT_EQ(Analytics().sent[1].operation, "VideoAdsStarted");
    EXPECT_EQ(std::get<std::string>(*Analytics().sent[1].param.Find("result")), "start");
    EXPECT_EQ(ui, std::vector<std::string>{"start"});
    // 1.4 s and then 1.55 s lie on either side of the 1.5 s wait. The callback runs although
    // InterstitialHidden has not been raised yet, so it depends on the wait and not on the close.
    Driver().AdvanceSeconds(1.4);
    EXPECT_EQ(called, 0);
    Driver().AdvanceSeconds(0.15);
    EXPECT_EQ(ui, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(called, 1);

    // Closing ends the mute and asks for the next ad within the event itself; only the watch
    // report comes a second later. With no click raised, a closed interstitial counts as
    // "watched", whereas a rewarded video closed without its reward is "canceled".
    Sdk().Events().InterstitialHidden.Raise("inter");
    EXPECT_FALSE(Sdk().muted);
    EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
    EXPECT_EQ(Sdk().interstitialLoads.size(), 2u);  // the set-up's and the one after the close
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(Results("VideoAdsWatch"), std::vector<std::string>{"watched"});
}

// One row of the table: the seconds to wait after set-up, whether an earlier ad starts the
// interval, what the game's own predicate answers, whether the request ignores the interval, and
// whether an ad must then appear.
struct DueCase {
    const char* name;
    double wait;
    bool showFirst;
    bool predicate;
    bool ignoreTimeout;
    bool shown;
};

class InterstitialDueTest : public AdsTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(InterstitialDueTest, IgnoreTimeoutLiftsTheIntervalOnly) {
    const DueCase& c = GetParam();
    StartAndSetUp();
    Driver().AdvanceSeconds(c.wait);
    if (c.showFirst) {
        Ads().ShowInterstitial({}, "first", false);
        ASSERT_EQ(Sdk().interstitialShows.size(), 1u);
        // Two seconds outlast the 1.5 s wait that follows the first ad but stay well inside the 20
        // s interval.
        Driver().AdvanceSeconds(2);
    }
    const bool predicate = c.predicate;
    // Installed only after the first ad, so a false predicate cannot stop that one. The lambda
    // holds its own copy of the value.
    Ads().SetAdShowFunc(Vant::Games::Core::Services::AdShowDelegate([predicate] { return predicate; }));
    // The first show lowered the flag. It is raised again so that a refusal can come only from the
    // timing rules or the predicate.
    Sdk().interstitialReady = true;
    const std::size_t before = Sdk().interstitialShows.size();
    Internet().connected = false;  // no retries: one attempt only
    Ads().ShowInterstitial({}, "second", c.ignoreTimeout);
    EXPECT_EQ(Sdk().interstitialShows.size() - before, c.shown ? 1u : 0u);
}

// Three conditions are told apart. After 5 s the first delay refuses even a request that ignores
// the timeout. About 2 s into the 20 s interval a plain request is refused and one that ignores
// the timeout is shown. A false predicate refuses in spite of the flag.
INSTANTIATE_TEST_SUITE_P(Cases, InterstitialDueTest,
                         ::testing::Values(DueCase{"BeforeTheFirstDelay", 5, false, true, true, false},
                                           DueCase{"InsideTheInterval", 10, true, true, false, false},
                                           DueCase{"InsideTheIntervalIgnoringIt", 10, true, true, true, true},
                                           DueCase{"PredicateFalseIgnoringTheInterval", 10, false, false,
                                                   true, false},
                                           DueCase{"AfterTheFirstDelay", 10, false, true, false, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(AdsTest, ARewardedVideoMovesTheNextInterstitialByItsOwnInterval) {
    StartAndSetUp();
    Driver().AdvanceSeconds(10);
    ASSERT_TRUE(Ads().ShowRewarded("double_hint", {}, false));
    Sdk().Events().RewardedHidden.Raise("reward");
    // Read straight after the close, because the rewarded video moves this time too and the 40 s
    // interval is counted from it.
    const float closedAt = Ads().LastInterstitialTime();
    Sdk().interstitialReady = true;
    Internet().connected = false;
    // Brings game time to closedAt + 39, one second short of the interval. The 1.1 s further down
    // makes it 40.1, and the same request then goes through.
    Driver().AdvanceSeconds(39 - (GameTime() - closedAt));
    Ads().ShowInterstitial({}, "x", false);
    EXPECT_TRUE(Sdk().interstitialShows.empty());  // 20 s would have passed, 40 s have not
    Driver().AdvanceSeconds(1.1);
    Ads().ShowInterstitial({}, "x", false);
    EXPECT_EQ(Sdk().interstitialShows.size(), 1u);
}

// The figures fit one try every 0.3 s: 17 × 0.3 = 5.1 s from the request to the callback, with one
// load request per try.
TEST_F(AdsTest, ADueInterstitialNotLoadedTriesSeventeenTimesOnlineAndOnceOffline) {
    StartAndSetUp();
    Driver().AdvanceSeconds(10);
    Sdk().interstitialReady = false;
    const std::size_t loadsBefore = Sdk().interstitialLoads.size();
    int notReady = 0;
    Ads().OnAdNotReady().Subscribe([&] { ++notReady; });
    int called = 0;
    const double started = GameTime();
    double calledAt = 0;
    Ads().ShowInterstitial(Callback([&] {
                               ++called;
                               calledAt = GameTime();
                           }),
                           "x", false);
    // The event and the log line come from the first try, inside the call, before any time has
    // passed.
    EXPECT_EQ(notReady, 1);
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Fail: INTERSTITIAL IS NOT READY"));
    // Six seconds leave room after the last try, so an eighteenth load would be counted if one
    // were made.
    Driver().AdvanceSeconds(6);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(Sdk().interstitialLoads.size() - loadsBefore, 17u);
    EXPECT_NEAR(calledAt - started, 5.1, 0.05);
    // All the tries together block and release input once, not once per try.
    EXPECT_EQ(ui, (std::vector<std::string>{"start", "end"}));

    // Without a connection there is no point in retrying, so the call ends at once and does not
    // even request a load.
    Internet().connected = false;
    const std::size_t offlineBefore = Sdk().interstitialLoads.size();
    Ads().ShowInterstitial(Callback([&] { ++called; }), "x", false);
    EXPECT_EQ(called, 2);  // at once, within the call
    EXPECT_EQ(Sdk().interstitialLoads.size(), offlineBefore);
}

TEST_F(AdsTest, AnInterstitialThatLoadsDuringTheTriesIsShown) {
    StartAndSetUp();
    Driver().AdvanceSeconds(10);
    Sdk().interstitialReady = false;
    int called = 0;
    Ads().ShowInterstitial(Callback([&] { ++called; }), "x", false);
    Driver().AdvanceSeconds(1);
    Sdk().interstitialReady = true;
    // Tries fall at multiples of 0.3 s, so after the ad becomes ready at 1.0 s the next one is at
    // 1.2 s, and 1.35 s is just past it.
    Driver().AdvanceSeconds(0.35);
    EXPECT_EQ(Sdk().interstitialShows.size(), 1u);
    EXPECT_EQ(called, 0);  // the 1.5 s wait after a shown ad
    // The wait of 1.5 s starts at the show, near 1.2 s, and ends near 2.7 s; this step reaches 2.9
    // s.
    Driver().AdvanceSeconds(1.55);
    EXPECT_EQ(called, 1);
}

// Only the analytics report is held back. OnAdNotReady is raised for every refusal, hence two
// events but one report.
TEST_F(AdsTest, NotAvailableReportsAreSpacedByOneSecond) {
    StartAndSetUp();
    Sdk().rewardedReady = false;
    int notReady = 0;
    Ads().OnAdNotReady().Subscribe([&] { ++notReady; });
    EXPECT_FALSE(Ads().ShowRewarded("hint_in_game", {}, false));
    EXPECT_FALSE(Ads().ShowRewarded("hint_in_game", {}, false));
    EXPECT_EQ(notReady, 2);
    EXPECT_EQ(Results("VideoAdsAvailable"), std::vector<std::string>{"not_available"});
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Fail: REWARDED IS NOT READY"));
    // The spacing is measured on the timestamp clock, so this moves that clock and not game time.
    // Exactly one second is already enough for the next report.
    PassTimestamp(1);
    EXPECT_FALSE(Ads().ShowRewarded("double_hint", {}, false));
    ASSERT_EQ(Results("VideoAdsAvailable").size(), 2u);
    EXPECT_EQ(Analytics().sent.back().param, (ParameterMap{{"ad_type", std::string("rewarded")},
                                                           {"placement", std::string("double_hint")},
                                                           {"result", std::string("not_available")},
                                                           {"connection", true}}));
}

TEST_F(AdsTest, ARewardedRequestOfflineIsRefusedLikeAnUnloadedOne) {
    // The rewarded ad is still loaded, so the missing connection alone causes the refusal. The
    // single report carries connection false, and nothing is sent about a start.
    StartAndSetUp();
    Internet().connected = false;
    EXPECT_FALSE(Ads().ShowRewarded("double_hint", {}, false));
    EXPECT_TRUE(Sdk().rewardedShows.empty());
    ASSERT_EQ(Analytics().sent.size(), 1u);
    EXPECT_EQ(*Analytics().sent[0].param.Find("connection"),
              Vant::Games::Core::Services::ParameterValue(false));
}

// Which events reach the service between the show and the close, and the result the watch report
// must then carry.
struct WatchCase {
    const char* name;
    bool reward;
    bool click;
    const char* result;
};

class RewardedWatchTest : public AdsTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(RewardedWatchTest, TheWatchReportFollowsTheEvents) {
    const WatchCase& c = GetParam();
    StartAndSetUp();
    int rewards = 0;
    ASSERT_TRUE(Ads().ShowRewarded("double_hint", Callback([&] { ++rewards; }), false));
    EXPECT_EQ(Results("VideoAdsStarted"), std::vector<std::string>{"start"});
    // The events are raised in the order display, reward, click, close. The service has to
    // remember the reward and the click until the report is sent.
    Sdk().Events().RewardedDisplayed.Raise("reward");
    if (c.reward) {
        Sdk().Events().RewardedReceivedReward.Raise("reward");
    }
    if (c.click) {
        Sdk().Events().RewardedClicked.Raise("reward");
    }
    Sdk().Events().RewardedHidden.Raise("reward");
    // The reward callback depends on the reward event alone; closing the video early never runs
    // it.
    EXPECT_EQ(rewards, c.reward ? 1 : 0);
    EXPECT_TRUE(Results("VideoAdsWatch").empty());  // a second later
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(Results("VideoAdsWatch"), std::vector<std::string>{c.result});
    EXPECT_EQ(std::get<std::string>(*Analytics().sent.back().param.Find("placement")), "double_hint");
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ANALYTICS] -> sent VideoAdsWatch"));
    // Two loads: the one from the set-up and the one requested by the close.
    EXPECT_EQ(Sdk().rewardedLoads.size(), 2u);
    EXPECT_FALSE(Sdk().muted);
}

// A click outranks a reward: the last row has both and reports "clicked". With a reward alone the
// result is "watched", and with neither it is "canceled".
INSTANTIATE_TEST_SUITE_P(Cases, RewardedWatchTest,
                         ::testing::Values(WatchCase{"ClosedEarly", false, false, "canceled"},
                                           WatchCase{"WatchedToTheEnd", true, false, "watched"},
                                           WatchCase{"ClickedThenClosed", true, true, "clicked"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The second video gets neither a click nor a reward, so "canceled" shows that the first one's
// click was forgotten once its report had gone out.
TEST_F(AdsTest, AfterAReportGoesOutTheNextAdIsReportedAgain) {
    StartAndSetUp();
    ASSERT_TRUE(Ads().ShowRewarded("double_hint", {}, false));
    Sdk().Events().RewardedClicked.Raise("reward");
    Sdk().Events().RewardedHidden.Raise("reward");
    Driver().AdvanceSeconds(1.05);
    Sdk().rewardedReady = true;
    ASSERT_TRUE(Ads().ShowRewarded("hint_in_game", {}, false));
    Sdk().Events().RewardedHidden.Raise("reward");
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(Results("VideoAdsWatch"), (std::vector<std::string>{"clicked", "canceled"}));
}

TEST_F(AdsTest, FailedLoadsRetryAfterThreeSecondsAndFailedDisplaysAtOnce) {
    StartAndSetUp();
    // Counts are taken first because set-up has already loaded each ad once; the checks below look
    // at the increase.
    const auto inter = Sdk().interstitialLoads.size();
    const auto reward = Sdk().rewardedLoads.size();
    Sdk().Events().InterstitialLoadFailed.Raise("inter", 204);
    Sdk().Events().RewardedLoadFailed.Raise("reward", -1009);
    Sdk().Events().BannerLoadFailed.Raise("banner", 3);
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Interstitial Ad Load Failed: 204"));
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Rewarded Ad Load Failed: -1009"));
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Banner Ad Load Failed: 3"));
    // 2.9 s and 3.05 s lie on either side of the three-second retry. For a banner, loading again
    // means creating it again, so bannersCreated goes from 1 to 2.
    Driver().AdvanceSeconds(2.9);
    EXPECT_EQ(Sdk().interstitialLoads.size(), inter);
    EXPECT_EQ(Sdk().bannersCreated.size(), 1u);
    Driver().AdvanceSeconds(0.15);
    EXPECT_EQ(Sdk().interstitialLoads.size(), inter + 1);
    EXPECT_EQ(Sdk().rewardedLoads.size(), reward + 1);
    EXPECT_EQ(Sdk().bannersCreated.size(), 2u);

    // A failed display requests the next load inside the event, without the three-second pause of
    // a failed load.
    Sdk().Events().InterstitialFailedToDisplay.Raise("inter", -24);
    Sdk().Events().RewardedFailedToDisplay.Raise("reward", -24);
    EXPECT_EQ(Sdk().interstitialLoads.size(), inter + 2);
    EXPECT_EQ(Sdk().rewardedLoads.size(), reward + 2);
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> OnInterstitialAdFailedToDisplayEvent"));
}

TEST_F(AdsTest, AnAdThatFailsToDisplayEndsTheMuteItStarted) {
    StartAndSetUp();
    std::vector<bool> mutes;
    Ads().OnMuteGame().Subscribe([&](bool m) { mutes.push_back(m); });
    // The mute starts with the show itself, before any event says the ad is on screen. A failed
    // display therefore has to end it, since no close event will follow.
    ASSERT_TRUE(Ads().ShowRewarded("double_hint", {}, false));
    Sdk().Events().RewardedFailedToDisplay.Raise("reward", -24);
    EXPECT_FALSE(Sdk().muted);
    EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
    Sdk().Events().InterstitialFailedToDisplay.Raise("inter", -24);  // nothing muted: nothing to end
    EXPECT_EQ(mutes.size(), 2u);
}

// Each load starts its own 2 s countdown and does not cancel an earlier one. Loads at 0 s and 1 s
// give shows at 2 s and 3 s, checked at 1.95, 2.05 and 3.05 s.
TEST_F(AdsTest, ABannerThatLoadsTwiceSchedulesTwoShows) {
    StartAndSetUp();
    Sdk().Events().BannerLoaded.Raise("banner");
    Driver().AdvanceSeconds(1);
    Sdk().Events().BannerLoaded.Raise("banner");
    Driver().AdvanceSeconds(0.95);
    EXPECT_EQ(Sdk().bannerShows, 0);
    Driver().AdvanceSeconds(0.1);
    EXPECT_EQ(Sdk().bannerShows, 1);
    Driver().AdvanceSeconds(1);
    EXPECT_EQ(Sdk().bannerShows, 2);
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Show Banner"));
    Ads().HideBanner();
    EXPECT_EQ(Sdk().bannerHides, 1);
    EXPECT_TRUE(Logs().Contains(PREFIX + "[ADS] -> Hide Banner"));
}

TEST_F(AdsTest, NoAutomaticBannerShowWhenSwitchedOff) {
    StartAndSetUp(R"("autoShowBannerOnStart":false)");
    Sdk().Events().BannerLoaded.Raise("banner");
    // Longer than the 2 s delay, so a show that had been scheduled would have happened by now.
    Driver().AdvanceSeconds(3);
    EXPECT_EQ(Sdk().bannerShows, 0);
}

}  // namespace
}  // namespace adstest
