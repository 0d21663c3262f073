#include "core/services/ads/ads_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(
    AdsSettings, adSdkKey, androidInterstitialAdUnitId, androidRewardedAdUnitId, androidBannerAdUnitId,
    loadInterstitialOnStart, loadRewardedOnStart, createBannerOnStart, autoShowBannerOnStart,
    autoShowBannerDelay, interstitialDelayAndroid, firstInterstitialDelayAndroid,
    interstitialDelayAfterRewardAndroid, iosInterstitialAdUnitId, iosRewardedAdUnitId, iosBannerAdUnitId,
    interstitialDelayIos, firstInterstitialDelayIos, interstitialDelayAfterRewardIos, adMobAndroidAppId,
    adMobIosAppId, googleDocId, locationUsageDescription)

VANT_SETTINGS_RECORD(AdsSettings, "AdsSettings");

}  // namespace Vant::Games::Core::Settings
