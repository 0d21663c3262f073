/*
 * Copies translated strings into the house ad SDK's options and its creative, if that SDK is the
 * one running.
 */
#include "game/house_ad_texts.h"

#include "core/services/contracts/i_locale_service.h"
#include "sdk/ads/ad_sdk.h"
#include "sdk/ads/house_ad_sdk.h"

void HouseAdTextsFromLocale::Apply(Vant::Games::Core::Services::ILocaleService& locale) {
    // The pointer cast yields null for another SDK, and then no string is looked up.
    auto* house = dynamic_cast<sdk::ads::HouseAdSdk*>(&sdk::ads::AdSdk::Get());
    if (house == nullptr) {
        return;
    }
    // A copy of the current options: settings other than the texts keep their values, and the new
    // texts reach the SDK only with SetOptions at the end.
    sdk::ads::HouseAdsOptions options = house->Options();
    sdk::ads::HouseAdTexts& t = options.texts;
    t.header = locale.GetString("ids_ad_header");
    t.rewardedHeader = locale.GetString("ids_ad_rewarded_header");
    t.closesIn = locale.GetString("ids_ad_closes_in");
    t.rewardIn = locale.GetString("ids_ad_reward_in");
    t.rewardGranted = locale.GetString("ids_ad_reward_granted");
    t.canClose = locale.GetString("ids_ad_can_close");
    t.soundOff = locale.GetString("ids_ad_sound_off");
    t.learnMore = locale.GetString("ids_ad_learn_more");
    // What is advertised is this game, in the player's language.
    sdk::ads::HouseAdSdk::SetCreative({"=^.^=", locale.GetString("ids_ad_whiskers"),
                                       locale.GetString("ids_ad_title"), locale.GetString("ids_ad_tagline"),
                                       locale.GetString("ids_ad_banner")});
    house->SetOptions(options);
}
