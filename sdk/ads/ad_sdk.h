#pragma once
// The ad-mediation SDK as this program knows it: SDK key, user consent, initialisation with a completion
// event; per ad unit, interstitials and rewarded videos (load, is-ready, show, and their events), a banner
// (create at a position, show, hide, loaded / load failed), and the flag that starts video ads muted.
// Every event is raised on the main loop, in a frame after the call that caused it, never inside that
// call. The process's SDK is reached through AdSdk::Get(); tests install a scripted one.

#include <memory>
#include <string>

#include "engine/base/event.h"

namespace sdk::ads {

enum class BannerPosition { TopCenter, BottomCenter };

// Error codes carried by the failure events.
struct AdErrorCode {
    static constexpr int NO_FILL = 204;
    static constexpr int NOT_INITIALIZED = -5;
    static constexpr int NOT_READY = -24;
    static constexpr int ALREADY_SHOWING = -23;
    static constexpr int NO_NETWORK = -1009;
};

struct AdSdkEvents {
    engine::Event<> SdkInitialized;

    engine::Event<const std::string&> InterstitialLoaded;
    engine::Event<const std::string&, int> InterstitialLoadFailed;
    engine::Event<const std::string&, int> InterstitialFailedToDisplay;
    engine::Event<const std::string&> InterstitialDisplayed;
    engine::Event<const std::string&> InterstitialClicked;
    engine::Event<const std::string&> InterstitialHidden;

    engine::Event<const std::string&> RewardedLoaded;
    engine::Event<const std::string&, int> RewardedLoadFailed;
    engine::Event<const std::string&, int> RewardedFailedToDisplay;
    engine::Event<const std::string&> RewardedDisplayed;
    engine::Event<const std::string&> RewardedClicked;
    engine::Event<const std::string&> RewardedHidden;
    engine::Event<const std::string&> RewardedReceivedReward;

    engine::Event<const std::string&> BannerLoaded;
    engine::Event<const std::string&, int> BannerLoadFailed;
};

class IAdSdk {
  public:
    virtual ~IAdSdk() = default;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    AdSdkEvents& Events() { return _events; }

  protected:
    AdSdkEvents _events;
};

class AdSdk {
  public:
    // The installed SDK; when none is installed, the house-ads stand-in.
    static IAdSdk& Get();
    // Installs an SDK (replacing any); nullptr returns to the stand-in on the next Get.
    static void Install(std::unique_ptr<IAdSdk> sdk);
};

}  // namespace sdk::ads
