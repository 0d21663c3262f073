// The ads service over the house-ads stand-in SDK, headless: from the manual start to a rewarded video
// watched to its end, the reward callback, the close, the reports and the next load.

#include <gtest/gtest.h>

#include "core/services/ads/ads_fixture.h"
#include "sdk/ads/house_ad_sdk.h"

namespace adstest {
namespace {

using Vant::Games::Core::Services::Callback;

TEST_F(AdsTest, HeadlessARewardedVideoPlaysToItsEndAndGrantsTheReward) {
    sdk::ads::HouseAdsOptions options;  // the stand-in's own latencies and countdowns
    options.autoClose = true;           // as in a headless run
    auto house = std::make_unique<sdk::ads::HouseAdSdk>(options);
    auto* sdk = house.get();
    sdk::ads::AdSdk::Install(std::move(house));
    Start();
    Ads().RunServiceManual();
    Driver().AdvanceSeconds(1 + options.initializationLatency + 2 * options.loadLatency + 0.2);
    ASSERT_TRUE(Ads().IsInterstitialVideoReady());
    ASSERT_TRUE(Ads().IsRewardVideoReady());
    EXPECT_EQ(sdk->SdkKey(), "key");
    EXPECT_TRUE(sdk->HasUserConsent());

    std::vector<bool> mutes;
    Ads().OnMuteGame().Subscribe([&](bool m) { mutes.push_back(m); });
    int rewards = 0;
    double rewardedAt = 0;
    const double shownAt = GameTime();
    ASSERT_TRUE(Ads().ShowRewarded("hint_in_game", Callback([&] {
                                       ++rewards;
                                       rewardedAt = GameTime();
                                   }),
                                   false));
    EXPECT_TRUE(sdk->IsShowing());
    EXPECT_TRUE(sdk->IsMuted());
    Driver().AdvanceSeconds(options.rewardedSeconds - 0.5);
    EXPECT_EQ(rewards, 0);
    Driver().AdvanceSeconds(0.6);
    EXPECT_EQ(rewards, 1);
    EXPECT_NEAR(rewardedAt - shownAt, options.rewardedSeconds, 0.05);
    EXPECT_FALSE(sdk->IsShowing());  // closed by itself
    EXPECT_FALSE(sdk->IsMuted());
    EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
    Driver().AdvanceSeconds(1.05);
    EXPECT_EQ(Results("VideoAdsAvailable"), std::vector<std::string>{"success"});
    EXPECT_EQ(Results("VideoAdsStarted"), std::vector<std::string>{"start"});
    EXPECT_EQ(Results("VideoAdsWatch"), std::vector<std::string>{"watched"});
    Driver().AdvanceSeconds(options.loadLatency);
    EXPECT_TRUE(Ads().IsRewardVideoReady());  // the next one is loaded
    // The banner was created after the rewarded load, and shows itself 2 s (this record) after loading.
    EXPECT_TRUE(sdk->IsBannerVisible());
}

}  // namespace
}  // namespace adstest
