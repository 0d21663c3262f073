/*
 * Turns the clock, player data and rate-us state into yes-or-no answers: two closures the services
 * keep for later, and a banner check made on request.
 */
#include "game/ad_rules.h"

#include "core/time_utils.h"

using Vant::Games::Core::TimeUtils;

void AdRules::Install(Vant::Games::Core::Services::IRateUsService& rateUs,
                      Vant::Games::Core::Services::IAdsService& ads,
                      Vant::Games::Core::Services::IPlayerDataService& playerData) {
    rateUs.SetIsNeedToShowRateUsDialog(true);
    // The closures hold these bare pointers, so both services must stay alive for as long as the
    // rules can be called.
    auto* data = &playerData;
    auto* rate = &rateUs;
    rateUs.SetCanShowFunc(Vant::Games::Core::Services::ShowRateUsDelegate::FromClosure([data, rate] {
        return data->LevelCompletedCount() > 0 && rate->IsNeedToShowRateUsDialog() && !rate->IsGameRated() &&
               TimeUtils::GetTimestamp("s") - rate->ShowRateUsTimeStamp() > RATE_US_SPACING &&
               rate->ShowRateUsCount() < RATE_US_MAX_PROMPTS;
    }));
    // Strictly more than 2: a count of 2 still refuses, 3 allows.
    ads.SetAdShowFunc(Vant::Games::Core::Services::AdShowDelegate::FromClosure(
        [data] { return data->LevelCompletedCount() > INTERSTITIAL_AFTER_LEVELS; }));
}

bool AdRules::BannerDue(Vant::Games::Core::Services::IPlayerDataService& playerData, double gameTime) {
    return TimeUtils::GetTimestamp("s") - playerData.FirstLaunchTimeStamp() > BANNER_AFTER_FIRST_LAUNCH &&
           gameTime > BANNER_AFTER_APP_START;
}
