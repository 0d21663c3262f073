/*
 * Fills an AdsSettings record from JSON and registers the type under the name "AdsSettings". Each
 * read passes the field's current value as the fallback, so a key absent from the JSON leaves that
 * field as it was, which for a fresh record is the default in its declaration.
 */
#include "core/services/ads/ads_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

// The JSON must be an object: value() throws on anything else, and also when a key is present with
// a type that does not convert, null included. Fields read before the throw keep their new values.
void from_json(const nlohmann::json& j, AdsSettings& s) {
    s.adSdkKey = j.value("adSdkKey", s.adSdkKey);
    s.androidInterstitialAdUnitId = j.value("androidInterstitialAdUnitId", s.androidInterstitialAdUnitId);
    s.androidRewardedAdUnitId = j.value("androidRewardedAdUnitId", s.androidRewardedAdUnitId);
    s.androidBannerAdUnitId = j.value("androidBannerAdUnitId", s.androidBannerAdUnitId);
    s.loadInterstitialOnStart = j.value("loadInterstitialOnStart", s.loadInterstitialOnStart);
    s.loadRewardedOnStart = j.value("loadRewardedOnStart", s.loadRewardedOnStart);
    s.createBannerOnStart = j.value("createBannerOnStart", s.createBannerOnStart);
    s.autoShowBannerOnStart = j.value("autoShowBannerOnStart", s.autoShowBannerOnStart);
    s.autoShowBannerDelay = j.value("autoShowBannerDelay", s.autoShowBannerDelay);
    // Whole seconds: a fractional number is truncated, so 45.9 is stored as 45. With only this key
    // set to 30, interstitialDelay() returns 30 while firstInterstitialDelay() stays at 60.
    s.interstitialDelayAndroid = j.value("interstitialDelayAndroid", s.interstitialDelayAndroid);
    s.firstInterstitialDelayAndroid =
        j.value("firstInterstitialDelayAndroid", s.firstInterstitialDelayAndroid);
    s.interstitialDelayAfterRewardAndroid =
        j.value("interstitialDelayAfterRewardAndroid", s.interstitialDelayAfterRewardAndroid);
    s.iosInterstitialAdUnitId = j.value("iosInterstitialAdUnitId", s.iosInterstitialAdUnitId);
    s.iosRewardedAdUnitId = j.value("iosRewardedAdUnitId", s.iosRewardedAdUnitId);
    s.iosBannerAdUnitId = j.value("iosBannerAdUnitId", s.iosBannerAdUnitId);
    s.interstitialDelayIos = j.value("interstitialDelayIos", s.interstitialDelayIos);
    s.firstInterstitialDelayIos = j.value("firstInterstitialDelayIos", s.firstInterstitialDelayIos);
    s.interstitialDelayAfterRewardIos =
        j.value("interstitialDelayAfterRewardIos", s.interstitialDelayAfterRewardIos);
    s.adMobAndroidAppId = j.value("adMobAndroidAppId", s.adMobAndroidAppId);
    s.adMobIosAppId = j.value("adMobIosAppId", s.adMobIosAppId);
    s.googleDocId = j.value("googleDocId", s.googleDocId);
    s.locationUsageDescription = j.value("locationUsageDescription", s.locationUsageDescription);
}

VANT_SETTINGS_RECORD(AdsSettings, "AdsSettings");

}  // namespace Vant::Games::Core::Settings
