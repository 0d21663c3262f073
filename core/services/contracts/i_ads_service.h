#pragma once

#include <string>

#include "core/i_service.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class IAdsService : public virtual IService {
  public:
    // While true, the next ShowInterstitial request is dropped (no ad, no callback) and the flag clears.
    virtual bool IsNeedToSkipInterstitial() const = 0;
    virtual void SetIsNeedToSkipInterstitial(bool value) = 0;
    // Consulted before every interstitial; false means none is due. Returns true until set.
    virtual AdShowDelegate AdShowFunc() const = 0;
    virtual void SetAdShowFunc(AdShowDelegate predicate) = 0;

    virtual void RunServiceManual() = 0;
    virtual bool IsInterstitialVideoReady() = 0;
    virtual bool IsRewardVideoReady() = 0;
    virtual bool ShowRewarded(const std::string& placement, Callback rewardCallback, bool ignoreTimeout) = 0;
    virtual void ShowInterstitial(Callback callback, const std::string& placement, bool ignoreTimeout) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void LoadRewardedAd() = 0;
    virtual void CreteBanner() = 0;
    virtual void ResetInterstitialTimer() = 0;

    virtual engine::Event<>& OnAdNotReady() = 0;
    virtual engine::Event<bool>& OnMuteGame() = 0;
};

}  // namespace Vant::Games::Core::Services
