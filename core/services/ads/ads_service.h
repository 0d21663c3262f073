#pragma once
// IAdsService over the ad SDK (sdk::ads::AdSdk). The manual start asks for tracking authorisation, then a
// second later starts the second analytics SDK and initialises the ad SDK; once it is ready, the set-up
// routine subscribes to its events and loads an interstitial, then a rewarded video, then creates the
// banner (each step waits for the one before). Interstitials are due after a first delay, an interval
// since the last full-screen ad (a separate one after a rewarded video) and the game's predicate. Every ad
// step is reported to the first analytics SDK; a close or click is reported a second later, the higher
// priority winning. Every SDK event arrives on the main loop; retries, waits and reports are routines of
// the service's own object.

#include <cstdint>
#include <string>
#include <vector>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/ads/ads_settings.h"
#include "core/services/ads/app_tracking_transparency.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_internet_status_service.h"
#include "engine/loop/routine.h"

namespace sdk::ads {
class IAdSdk;
}

namespace Vant::Games::Core::Services {

class AdsService : public Service, public IAdsService {
  public:
    VANT_INJECTION_ALIAS(IAdsService);
    VANT_INJECT(AdsService, Service, &AdsService::_settings, &AdsService::_analyticService,
                &AdsService::_internetStatusService);

    static constexpr int INTERSTITIAL_TRIES = 17;
    static constexpr double INTERSTITIAL_TRY_INTERVAL = 0.3;  // seconds
    static constexpr double AFTER_INTERSTITIAL_WAIT = 1.5;    // seconds
    static constexpr double LOAD_RETRY_DELAY = 3;             // seconds
    static constexpr double WATCH_REPORT_DELAY = 1;           // seconds
    static constexpr double INITIALIZATION_DELAY = 1;         // seconds
    static constexpr int WATCH_PRIORITY_CLOSED = 1;
    static constexpr int WATCH_PRIORITY_CLICKED = 3;

    void Run() override;

    bool IsNeedToSkipInterstitial() const override { return _isNeedToSkipInterstitial; }
    void SetIsNeedToSkipInterstitial(bool value) override { _isNeedToSkipInterstitial = value; }
    AdShowDelegate AdShowFunc() const override;
    void SetAdShowFunc(AdShowDelegate predicate) override { _adShowFunc = std::move(predicate); }

    void RunServiceManual() override;
    bool IsInterstitialVideoReady() override;
    bool IsRewardVideoReady() override;
    bool ShowRewarded(const std::string& placement, Callback rewardCallback, bool ignoreTimeout) override;
    void ShowInterstitial(Callback callback, const std::string& placement, bool ignoreTimeout) override;
    void ShowBanner() override;
    void HideBanner() override;
    void LoadInterstitial() override;
    void LoadRewardedAd() override;
    void CreteBanner() override;
    void ResetInterstitialTimer() override;

    engine::Event<>& OnAdNotReady() override { return _onAdNotReady; }
    engine::Event<bool>& OnMuteGame() override { return _onMuteGame; }

    // The interstitial due rule (first delay, interval, the game's predicate).
    bool IsInterstitialAvailable(bool ignoreTimeout);
    float LastInterstitialTime() const { return _lastInterstitialTime; }

  protected:
    void OnDestroy() override;

  private:
    sdk::ads::IAdSdk& Sdk();
    float Now() const;
    bool IsConnected() const;
    void LogLine(const std::string& line) { Log("{0}", line); }

    engine::Routine DelayedInitialization();
    engine::Routine SetUpRoutine();
    engine::Routine InterstitialRoutine(Callback callback, std::string placement, bool ignoreTimeout);
    engine::Routine WatchReportRoutine(ParameterMap param, AnalyticSendType analyticSendType);
    engine::Routine After(double seconds, void (AdsService::*action)());
    void OnTrackingAuthorization(TrackingAuthorizationStatus status);

    bool ShowInterstitialInternal(const std::string& placement, bool ignoreTimeout);
    ParameterMap ReportParams(const char* adType, const std::string& placement, const char* result) const;
    void ReportStart(const char* adType);
    void SendNotAvailable(const char* adType, const std::string& placement);
    void VideoAdsWatch(ParameterMap param, int priority, AnalyticSendType analyticSendType);
    void EndFullScreenAd();
    void EndMuteAfterFailedDisplay();

    void SubscribeInterstitialEvents();
    void SubscribeRewardedEvents();
    void SubscribeBannerEvents();
    void UnsubscribeAll();

    void OnSdkInitializedEvent();
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId);
    void OnInterstitialClickedEvent(const std::string& adUnitId);
    void OnInterstitialHiddenEvent(const std::string& adUnitId);
    void OnRewardedLoadedEvent(const std::string& adUnitId);
    void OnRewardedLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedDisplayedEvent(const std::string& adUnitId);
    void OnRewardedClickedEvent(const std::string& adUnitId);
    void OnRewardedHiddenEvent(const std::string& adUnitId);
    void OnRewardedReceivedRewardEvent(const std::string& adUnitId);
    void OnBannerLoadedEvent(const std::string& adUnitId);
    void OnBannerLoadFailedEvent(const std::string& adUnitId, int errorCode);

    const Settings::AdsSettings* _settings = nullptr;
    IAnalyticService* _analyticService = nullptr;
    IInternetStatusService* _internetStatusService = nullptr;

    sdk::ads::IAdSdk* _sdk = nullptr;
    // This service's handlers in the SDK's events; each ends itself, and does nothing once the SDK is gone.
    std::vector<engine::Subscription> _sdkSubscriptions;
    float _lastInterstitialTime = 0;  // game-clock seconds
    std::string _placement;
    Callback _rewardCallback;
    bool _isRewardReceived = false;
    std::int32_t _adNotAvailableSentTimestamp = 0;  // seconds
    std::int32_t _adNotAvailableSentInterval = 1;   // seconds
    bool _isRewardedSownLast = false;
    bool _isInterstitialVideoShown = false;
    std::int32_t _lastPriority = 0;
    engine::RoutineHandle _pendingWatchReport;
    bool _isNeedToSkipInterstitial = false;
    AdShowDelegate _adShowFunc;
    engine::Event<> _onAdNotReady;
    engine::Event<bool> _onMuteGame;
};

}  // namespace Vant::Games::Core::Services
