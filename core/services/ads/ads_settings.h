#pragma once
// The ads service's settings record ("Settings/AdsSettings"). This platform reads the Android values; the
// iOS values and the mediation app ids are kept so that the authored record loads whole.

#include <cstdint>
#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class AdsSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/AdsSettings";

    std::string adSdkKey;
    std::string androidInterstitialAdUnitId;
    std::string androidRewardedAdUnitId;
    std::string androidBannerAdUnitId;
    bool loadInterstitialOnStart = true;
    bool loadRewardedOnStart = true;
    bool createBannerOnStart = true;
    bool autoShowBannerOnStart = true;
    float autoShowBannerDelay = 20;                         // seconds
    std::int32_t interstitialDelayAndroid = 60;             // seconds
    std::int32_t firstInterstitialDelayAndroid = 60;        // seconds
    std::int32_t interstitialDelayAfterRewardAndroid = 60;  // seconds

    std::string iosInterstitialAdUnitId;
    std::string iosRewardedAdUnitId;
    std::string iosBannerAdUnitId;
    std::int32_t interstitialDelayIos = 60;             // seconds
    std::int32_t firstInterstitialDelayIos = 60;        // seconds
    std::int32_t interstitialDelayAfterRewardIos = 60;  // seconds
    std::string adMobAndroidAppId;
    std::string adMobIosAppId;
    std::string googleDocId;
    std::string locationUsageDescription = "Used for best downloading ads";

    const std::string& InterstitialAdUnitId() const { return androidInterstitialAdUnitId; }
    const std::string& RewardedAdUnitId() const { return androidRewardedAdUnitId; }
    const std::string& BannerAdUnitId() const { return androidBannerAdUnitId; }
    std::int32_t interstitialDelay() const { return interstitialDelayAndroid; }
    std::int32_t firstInterstitialDelay() const { return firstInterstitialDelayAndroid; }
    std::int32_t interstitialDelayAfterReward() const { return interstitialDelayAfterRewardAndroid; }
};

}  // namespace Vant::Games::Core::Settings
