/*
 * Drives full-screen and banner ads through callbacks and routines rather than blocking calls. A
 * show request only checks, mutes the game and hands over to the SDK; the SDK's events later
 * restart the interval, lift the mute, file the report and load the next ad. RunServiceManual must
 * come first, because the set-up routine that connects the ad handlers runs from the SDK's
 * initialised event. The show methods and the event handlers share _placement,
 * _lastInterstitialTime and the mute, so those must be set before the SDK is told to show.
 */
#include "core/services/ads/ads_service.h"

#include "core/time_utils.h"
#include "core/ui/ui_signals.h"
#include "engine/scene/runtime.h"
#include "sdk/ads/ad_sdk.h"

namespace Vant::Games::Core::Services {
namespace {

using engine::Delegate;
using engine::Routine;
using UnitHandler = Delegate<void(const std::string&)>;
using UnitCodeHandler = Delegate<void(const std::string&, int)>;

constexpr const char* INTERSTITIAL = "interstitial";
constexpr const char* REWARDED = "rewarded";

bool AlwaysTrue() {
    return true;
}

}  // namespace

// Fetched on first use and cached, so the SDK singleton is not touched until something here needs
// it.
sdk::ads::IAdSdk& AdsService::Sdk() {
    if (!_sdk) {
        _sdk = &sdk::ads::AdSdk::Get();
    }
    return *_sdk;
}

// Game-clock seconds, the scale of _lastInterstitialTime; never mix it with the timestamps in
// SendNotAvailable, which come from TimeUtils.
float AdsService::Now() const {
    return static_cast<float>(engine::Runtime::Current().GetClock().GameTime());
}

// A missing status service counts as offline, which makes ShowRewarded refuse and ends the
// interstitial retries.
bool AdsService::IsConnected() const {
    return _internetStatusService && _internetStatusService->IsConnectedToInternet();
}

// Falls back to a predicate that always agrees, so the result can be called without testing for an
// unset one.
AdShowDelegate AdsService::AdShowFunc() const {
    if (_adShowFunc) {
        return _adShowFunc;
    }
    static const AdShowDelegate always = AdShowDelegate::Bind<&AlwaysTrue>();
    return always;
}

void AdsService::Run() {
    Log("[ADS] -> Service run");
    // Backdates the last ad by one whole interval so that the interval does not hold back the
    // first one. Run at 5 s with a delay of 60 stores -55, and 5 - (-55) = 60 already passes. The
    // first delay still applies separately.
    _lastInterstitialTime = Now() - static_cast<float>(_settings ? _settings->interstitialDelay() : 60);
    Service::Run();
}

void AdsService::OnDestroy() {
    UnsubscribeAll();
    Service::OnDestroy();
}

// ---- Start-up ----

void AdsService::RunServiceManual() {
    // Connected before authorisation is requested, so the handler is in place by the time
    // DelayedInitialization calls InitializeSdk.
    _sdkSubscriptions.push_back(Sdk().Events().SdkInitialized.Connect(
        Delegate<void()>::Bind<&AdsService::OnSdkInitializedEvent>(this)));
    AppTrackingTransparency::RequestTrackingAuthorization(
        TrackingAuthorizationDelegate::Bind<&AdsService::OnTrackingAuthorization>(this), false);
}

// The status is ignored: whatever the answer, start-up goes on.
void AdsService::OnTrackingAuthorization(TrackingAuthorizationStatus) {
    StartRoutine(DelayedInitialization());
}

Routine AdsService::DelayedInitialization() {
    co_await engine::Seconds(INITIALIZATION_DELAY);
    if (_analyticService) {
        _analyticService->RunServiceManual();
    }
    auto& sdk = Sdk();
    // The key goes in before InitializeSdk, whose completion event leads to SetUpRoutine.
    sdk.SetSdkKey(_settings ? _settings->adSdkKey : std::string());
    sdk.SetHasUserConsent(true);
    sdk.InitializeSdk();
}

void AdsService::OnSdkInitializedEvent() {
    Log("[ADS] -> OnSdkInitializedEvent");
    StartRoutine(SetUpRoutine());
}

// Without settings all three steps run. Each group of handlers is connected before its first load,
// because the waits rely on them: a failed load is retried only from its load-failed handler, so a
// failure nobody heard would leave the Until waiting on an ad that is not being loaded.
Routine AdsService::SetUpRoutine() {
    const bool loadInterstitial = !_settings || _settings->loadInterstitialOnStart;
    const bool loadRewarded = !_settings || _settings->loadRewardedOnStart;
    const bool createBanner = !_settings || _settings->createBannerOnStart;
    SubscribeInterstitialEvents();
    if (loadInterstitial) {
        LoadInterstitial();
        co_await engine::Until([this] { return IsInterstitialVideoReady(); });
    }
    SubscribeRewardedEvents();
    if (loadRewarded) {
        LoadRewardedAd();
        co_await engine::Until([this] { return IsRewardVideoReady(); });
    }
    SubscribeBannerEvents();
    if (createBanner) {
        CreteBanner();
    }
    co_await engine::NextFrame();
}

// The handles join one shared list, so UnsubscribeAll can end them together with the start-up one.
void AdsService::SubscribeInterstitialEvents() {
    auto& e = Sdk().Events();
    _sdkSubscriptions.push_back(
        e.InterstitialLoaded.Connect(UnitHandler::Bind<&AdsService::OnInterstitialLoadedEvent>(this)));
    _sdkSubscriptions.push_back(e.InterstitialLoadFailed.Connect(
        UnitCodeHandler::Bind<&AdsService::OnInterstitialLoadFailedEvent>(this)));
    _sdkSubscriptions.push_back(e.InterstitialFailedToDisplay.Connect(
        UnitCodeHandler::Bind<&AdsService::OnInterstitialFailedToDisplayEvent>(this)));
    _sdkSubscriptions.push_back(
        e.InterstitialDisplayed.Connect(UnitHandler::Bind<&AdsService::OnInterstitialDisplayedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.InterstitialClicked.Connect(UnitHandler::Bind<&AdsService::OnInterstitialClickedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.InterstitialHidden.Connect(UnitHandler::Bind<&AdsService::OnInterstitialHiddenEvent>(this)));
}

void AdsService::SubscribeRewardedEvents() {
    auto& e = Sdk().Events();
    _sdkSubscriptions.push_back(
        e.RewardedLoaded.Connect(UnitHandler::Bind<&AdsService::OnRewardedLoadedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.RewardedLoadFailed.Connect(UnitCodeHandler::Bind<&AdsService::OnRewardedLoadFailedEvent>(this)));
    _sdkSubscriptions.push_back(e.RewardedFailedToDisplay.Connect(
        UnitCodeHandler::Bind<&AdsService::OnRewardedFailedToDisplayEvent>(this)));
    _sdkSubscriptions.push_back(
        e.RewardedDisplayed.Connect(UnitHandler::Bind<&AdsService::OnRewardedDisplayedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.RewardedClicked.Connect(UnitHandler::Bind<&AdsService::OnRewardedClickedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.RewardedHidden.Connect(UnitHandler::Bind<&AdsService::OnRewardedHiddenEvent>(this)));
    _sdkSubscriptions.push_back(e.RewardedReceivedReward.Connect(
        UnitHandler::Bind<&AdsService::OnRewardedReceivedRewardEvent>(this)));
}

void AdsService::SubscribeBannerEvents() {
    auto& e = Sdk().Events();
    _sdkSubscriptions.push_back(
        e.BannerLoaded.Connect(UnitHandler::Bind<&AdsService::OnBannerLoadedEvent>(this)));
    _sdkSubscriptions.push_back(
        e.BannerLoadFailed.Connect(UnitCodeHandler::Bind<&AdsService::OnBannerLoadFailedEvent>(this)));
}

// The SDK outlives any one host (tests make many): leave nothing of this service behind in it.
void AdsService::UnsubscribeAll() {
    _sdkSubscriptions.clear();
}

// ---- Interstitials ----

bool AdsService::IsInterstitialAvailable(bool ignoreTimeout) {
    // The first call fetches the predicate, the second asks it. A refusal is final, even with
    // ignoreTimeout.
    if (!AdShowFunc()()) {
        return false;
    }
    const float now = Now();
    // Measured from the zero of the game clock, not from Run, and ignoreTimeout does not lift it:
    // with a delay of 60, a request at 45 s is refused either way.
    const std::int32_t firstDelay = _settings ? _settings->firstInterstitialDelay() : 60;
    if (now < static_cast<float>(firstDelay)) {
        return false;
    }
    const std::int32_t interval = _settings ? (_isRewardedSownLast ? _settings->interstitialDelayAfterReward()
                                                                   : _settings->interstitialDelay())
                                            : 60;
    // With the last ad at 100 s and an interval of 60, 159 s is too early and 160 s is due. A last
    // time at or below zero is the backdated start value or an unset one, so no interval applies
    // to it.
    return now - _lastInterstitialTime >= static_cast<float>(interval) || _lastInterstitialTime <= 0 ||
           ignoreTimeout;
}

void AdsService::ShowInterstitial(Callback callback, const std::string& placement, bool ignoreTimeout) {
    // The skip is good for one request: it is used up here and the next call goes through as
    // normal.
    if (_isNeedToSkipInterstitial) {
        _isNeedToSkipInterstitial = false;
        return;
    }
    StartRoutine(InterstitialRoutine(std::move(callback), placement, ignoreTimeout));
}

// Callback and placement are taken by value because the routine outlives the caller's arguments
// across its waits.
Routine AdsService::InterstitialRoutine(Callback callback, std::string placement, bool ignoreTimeout) {
    Dispatch(UiBlockingOperationStart{});
    // False means only that the ad was not loaded. An ad that is not yet due returns true, so it
    // passes over the retries and goes straight on to the callback.
    if (!ShowInterstitialInternal(placement, ignoreTimeout)) {
        // At most 17 passes of 0.3 s, about 5.1 s in which the UI stays blocked. Both breaks leave
        // just the loop, so the blocking end and the callback below still follow.
        for (int i = 0; i < INTERSTITIAL_TRIES; ++i) {
            if (IsInterstitialVideoReady()) {
                ShowInterstitialInternal(placement, ignoreTimeout);
                break;
            }
            if (!IsConnected()) {
                break;
            }
            LoadInterstitial();
            co_await engine::Seconds(INTERSTITIAL_TRY_INTERVAL);
        }
    }
    // Set by ShowInterstitialInternal when it really asked for an ad, and cleared here for the
    // next request. The wait counts from that show call, not from the ad closing.
    if (_isInterstitialVideoShown) {
        _isInterstitialVideoShown = false;
        co_await engine::Seconds(AFTER_INTERSTITIAL_WAIT);
    }
    Dispatch(UiBlockingOperationEnd{});
    if (callback) {
        callback();
    }
    co_await engine::NextFrame();
}

// Returns false only when a retry could help, that is when the ad is due but not loaded; true
// covers both "shown" and "not due".
bool AdsService::ShowInterstitialInternal(const std::string& placement, bool ignoreTimeout) {
    LogLine("[ADS] Interstitial -> Try show video ad: placement:" + placement);
    if (!IsInterstitialAvailable(ignoreTimeout)) {
        return true;
    }
    if (!IsInterstitialVideoReady()) {
        _onAdNotReady.Raise();
        Log("[ADS] -> Fail: INTERSTITIAL IS NOT READY");
        SendNotAvailable(INTERSTITIAL, placement);
        return false;
    }
    // Stored before ReportStart, which reads it, and kept for the click and close reports that
    // arrive later.
    _placement = placement;
    ReportStart(INTERSTITIAL);
    // Stamped again when the ad is displayed and when it is clicked or closed, so the next
    // interval really runs from the end of the ad.
    _lastInterstitialTime = Now();
    // Lifted by EndFullScreenAd on a click or close, or by EndMuteAfterFailedDisplay when the ad
    // does not appear.
    Sdk().SetMuted(true);
    _onMuteGame.Raise(true);
    _isInterstitialVideoShown = true;
    Sdk().ShowInterstitial(_settings ? _settings->InterstitialAdUnitId() : std::string());
    // The next interstitial goes back to the normal interval instead of the one after a reward.
    _isRewardedSownLast = false;
    return true;
}

// ---- Rewarded videos ----

bool AdsService::ShowRewarded(const std::string& placement, Callback rewardCallback, bool) {
    LogLine("[ADS] Rewarded -> Try show video ad: placement:" + placement);
    // Stricter than an interstitial, which may show offline once loaded. The timeout argument is
    // not used: rewarded videos have no due rule.
    if (IsRewardVideoReady() && IsConnected()) {
        // Held until the SDK reports the reward; returning true means the video was requested, not
        // that the reward was earned.
        _rewardCallback = std::move(rewardCallback);
        _placement = placement;
        ReportStart(REWARDED);
        Sdk().SetMuted(true);
        _onMuteGame.Raise(true);
        Sdk().ShowRewardedAd(_settings ? _settings->RewardedAdUnitId() : std::string());
        // Makes IsInterstitialAvailable use the after-reward interval until an interstitial is
        // shown.
        _isRewardedSownLast = true;
        return true;
    }
    _onAdNotReady.Raise();
    Log("[ADS] -> Fail: REWARDED IS NOT READY");
    SendNotAvailable(REWARDED, placement);
    return false;
}

// ---- Reports ----

ParameterMap AdsService::ReportParams(const char* adType, const std::string& placement,
                                      const char* result) const {
    return ParameterMap{{"ad_type", std::string(adType)},
                        {"placement", placement},
                        {"result", std::string(result)},
                        {"connection", IsConnected()}};
}

// Sends two reports for one show, availability first and then the start, both with the current
// _placement.
void AdsService::ReportStart(const char* adType) {
    if (!_analyticService) {
        return;
    }
    ParameterMap available = ReportParams(adType, _placement, "success");
    _analyticService->VideoAdsAvailable(available, AnalyticSendType::AppMetrica);
    ParameterMap started = ReportParams(adType, _placement, "start");
    _analyticService->VideoAdsStarted(started, AnalyticSendType::AppMetrica);
}

void AdsService::SendNotAvailable(const char* adType, const std::string& placement) {
    const std::int32_t now = TimeUtils::GetTimestamp("s");
    // Limits repeats to one per interval, in whole seconds: after a report at 100, another at 100
    // gives 0 < 1 and is dropped, while 101 gives 1 and is sent. Both ad types share the
    // timestamp, so a miss of one can silence the other.
    if (now - _adNotAvailableSentTimestamp < _adNotAvailableSentInterval) {
        return;
    }
    if (_analyticService) {
        ParameterMap param = ReportParams(adType, placement, "not_available");
        _analyticService->VideoAdsAvailable(param, AnalyticSendType::AppMetrica);
    }
    _adNotAvailableSentTimestamp = now;
}

void AdsService::VideoAdsWatch(ParameterMap param, int priority, AnalyticSendType analyticSendType) {
    Log("[ANALYTICS] -> try VideoAdsWatch");
    // A click followed by the close within the delay leaves one report: the click sets 3, and the
    // close, with 1, is dropped. Equal priorities are dropped too.
    if (_lastPriority >= priority) {
        return;
    }
    _lastPriority = priority;
    if (!_pendingWatchReport.IsRunning()) {
        _pendingWatchReport = StartRoutine(WatchReportRoutine(std::move(param), analyticSendType));
    }
}

Routine AdsService::WatchReportRoutine(ParameterMap param, AnalyticSendType analyticSendType) {
    co_await engine::Seconds(WATCH_REPORT_DELAY);
    Log("[ANALYTICS] -> sent VideoAdsWatch");
    if (_analyticService) {
        _analyticService->VideoAdsWatch(param, analyticSendType);
    }
    _pendingWatchReport = {};
    // Opens the next window; if a click's 3 stayed here, all later reports would be refused.
    _lastPriority = 0;
}

// ---- Loads, banner, timer ----

bool AdsService::IsInterstitialVideoReady() {
    return Sdk().IsInterstitialReady(_settings ? _settings->InterstitialAdUnitId() : std::string());
}

bool AdsService::IsRewardVideoReady() {
    return Sdk().IsRewardedAdReady(_settings ? _settings->RewardedAdUnitId() : std::string());
}

void AdsService::LoadInterstitial() {
    Sdk().LoadInterstitial(_settings ? _settings->InterstitialAdUnitId() : std::string());
}

void AdsService::LoadRewardedAd() {
    Sdk().LoadRewardedAd(_settings ? _settings->RewardedAdUnitId() : std::string());
}

void AdsService::CreteBanner() {
    Sdk().CreateBanner(_settings ? _settings->BannerAdUnitId() : std::string(),
                       sdk::ads::BannerPosition::BottomCenter);
}

void AdsService::ShowBanner() {
    Log("[ADS] -> Show Banner");
    Sdk().ShowBanner(_settings ? _settings->BannerAdUnitId() : std::string());
}

void AdsService::HideBanner() {
    Log("[ADS] -> Hide Banner");
    Sdk().HideBanner(_settings ? _settings->BannerAdUnitId() : std::string());
}

// Restarts the interval as if an ad had just ended, without showing one.
void AdsService::ResetInterstitialTimer() {
    _lastInterstitialTime = Now();
}

// Runs a method without arguments once after a wait; the load retries and the delayed banner use
// it.
Routine AdsService::After(double seconds, void (AdsService::*action)()) {
    co_await engine::Seconds(seconds);
    (this->*action)();
}

// The show muted the game for an ad that never appeared; nothing else would ever end that mute.
void AdsService::EndMuteAfterFailedDisplay() {
    // Raises the unmute only when a mute is in force, so listeners do not hear an end without a
    // start.
    if (Sdk().IsMuted()) {
        Sdk().SetMuted(false);
        _onMuteGame.Raise(false);
    }
}

// Runs on both click and close, so listeners of the mute event can receive false twice for one ad.
void AdsService::EndFullScreenAd() {
    _lastInterstitialTime = Now();
    Sdk().SetMuted(false);
    _onMuteGame.Raise(false);
}

// ---- SDK events ----

void AdsService::OnInterstitialLoadedEvent(const std::string&) {
    Log("[ADS] -> OnInterstitialLoadedEvent");
}

void AdsService::OnInterstitialLoadFailedEvent(const std::string&, int errorCode) {
    Log("[ADS] -> Interstitial Ad Load Failed: {0}", errorCode);
    // A retry that fails raises this event again, so loading is attempted every 3 s or so until it
    // succeeds, with no limit on the tries.
    StartRoutine(After(LOAD_RETRY_DELAY, &AdsService::LoadInterstitial));
}

void AdsService::OnInterstitialFailedToDisplayEvent(const std::string&, int) {
    Log("[ADS] -> OnInterstitialAdFailedToDisplayEvent");
    LoadInterstitial();
    EndMuteAfterFailedDisplay();
}

void AdsService::OnInterstitialDisplayedEvent(const std::string&) {
    Log("[ADS] -> OnInterstitialDisplayedEvent");
    _lastInterstitialTime = Now();
}

void AdsService::OnInterstitialClickedEvent(const std::string&) {
    Log("[ADS] -> OnInterstitialClickEvent");
    VideoAdsWatch(ReportParams(INTERSTITIAL, _placement, "clicked"), WATCH_PRIORITY_CLICKED,
                  AnalyticSendType::AppMetrica);
    // The next ad is requested as soon as this one is used, so that it can be ready when the
    // interval has passed.
    LoadInterstitial();
    EndFullScreenAd();
}

void AdsService::OnInterstitialHiddenEvent(const std::string&) {
    Log("[ADS] -> OnInterstitialHiddenEvent");
    VideoAdsWatch(ReportParams(INTERSTITIAL, _placement, "watched"), WATCH_PRIORITY_CLOSED,
                  AnalyticSendType::AppMetrica);
    LoadInterstitial();
    EndFullScreenAd();
}

// Nothing to record: readiness is asked of the SDK through IsRewardVideoReady.
void AdsService::OnRewardedLoadedEvent(const std::string&) {}

void AdsService::OnRewardedLoadFailedEvent(const std::string&, int errorCode) {
    Log("[ADS] -> Rewarded Ad Load Failed: {0}", errorCode);
    StartRoutine(After(LOAD_RETRY_DELAY, &AdsService::LoadRewardedAd));
}

void AdsService::OnRewardedFailedToDisplayEvent(const std::string&, int) {
    LoadRewardedAd();
    EndMuteAfterFailedDisplay();
}

void AdsService::OnRewardedDisplayedEvent(const std::string&) {
    _lastInterstitialTime = Now();
}

void AdsService::OnRewardedClickedEvent(const std::string&) {
    VideoAdsWatch(ReportParams(REWARDED, _placement, "clicked"), WATCH_PRIORITY_CLICKED,
                  AnalyticSendType::AppMetrica);
    EndFullScreenAd();
}

void AdsService::OnRewardedHiddenEvent(const std::string&) {
    // Read before the reset below: a reward event before the close gives "watched", a close
    // without one gives "canceled". Clearing the flag keeps the next video from inheriting the
    // result.
    VideoAdsWatch(ReportParams(REWARDED, _placement, _isRewardReceived ? "watched" : "canceled"),
                  WATCH_PRIORITY_CLOSED, AnalyticSendType::AppMetrica);
    _isRewardReceived = false;
    LoadRewardedAd();
    EndFullScreenAd();
}

// The player is rewarded here, not at the close, so the callback can run while the video is still
// up and the game muted.
void AdsService::OnRewardedReceivedRewardEvent(const std::string&) {
    _isRewardReceived = true;
    if (_rewardCallback) {
        _rewardCallback();
    }
    _lastInterstitialTime = Now();
}

void AdsService::OnBannerLoadedEvent(const std::string&) {
    // Without settings the banner is shown, after 20 s.
    if (_settings && !_settings->autoShowBannerOnStart) {
        return;
    }
    StartRoutine(After(_settings ? _settings->autoShowBannerDelay : 20, &AdsService::ShowBanner));
}

void AdsService::OnBannerLoadFailedEvent(const std::string&, int errorCode) {
    Log("[ADS] -> Banner Ad Load Failed: {0}", errorCode);
    // Retries by creating the banner again, since creation is what starts its load here.
    StartRoutine(After(LOAD_RETRY_DELAY, &AdsService::CreteBanner));
}

}  // namespace Vant::Games::Core::Services
