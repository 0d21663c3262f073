/*
 * Holds the process's SDK in one static slot, which Get fills with the house ads whenever it finds
 * it empty.
 */
#include "sdk/ads/ad_sdk.h"

#include "sdk/ads/house_ad_sdk.h"

namespace sdk::ads {
namespace {

std::unique_ptr<IAdSdk>& Slot() {
    static std::unique_ptr<IAdSdk> sdk;
    return sdk;
}

}  // namespace

IAdSdk& AdSdk::Get() {
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<HouseAdSdk>();
    }
    return *slot;
}

// Destroys the previous SDK, so references taken from Get earlier must not be used afterwards.
void AdSdk::Install(std::unique_ptr<IAdSdk> sdk) {
    Slot() = std::move(sdk);
}

}  // namespace sdk::ads
