/*
 * Runs the ads service on a test host and lets a test drive it from outside. Start writes the
 * settings, boots and picks out the three services by type; StartAndSetUp goes on through the
 * manual start and the SDK's initialized event. Calls the service makes to the SDK or to analytics
 * collect in public fields, while the test sets readiness, connection and time by hand. The
 * service accessors hold raw pointers that stay null until Start has run. Frame time and the
 * timestamp clock move separately, so a test must advance the one its case depends on.
 */
#pragma once
// The ads service on a real host, stepped by the headless main loop with a controlled clock, over a
// scripted ad SDK, a recording analytics service and an internet status the test sets.

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/injection/inject.h"
#include "core/services/ads/ads_service.h"
#include "core/services/contracts/analytic_operations.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_internet_status_service.h"
#include "core/time_utils.h"
#include "core/ui/ui_signals.h"
#include "sdk/ads/ad_sdk.h"

namespace adstest {

using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::ParameterMap;

// Records every call; readiness is what the test says; events are raised by the test between frames,
// which is on the main loop, as the real SDK raises them.
class ScriptedAdSdk final : public sdk::ads::IAdSdk {
  public:
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void SetHasUserConsent(bool consent) override { userConsent = consent; }
    void InitializeSdk() override { ++initializeCalls; }
    // True from the first InitializeSdk call, although SdkInitialized is raised only when the test
    // does it, so the two can be seen apart.
    bool IsInitialized() const override { return initializeCalls > 0; }
    void SetMuted(bool m) override { muted = m; }
    bool IsMuted() const override { return muted; }
    void LoadInterstitial(const std::string& unit) override { interstitialLoads.push_back(unit); }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    void ShowInterstitial(const std::string& unit) override {
        interstitialShows.push_back(unit);
        // A show uses up the loaded ad, so the test has to set the flag again before another one
        // counts as ready. There is one flag for every unit id.
        interstitialReady = false;
    }
    void LoadRewardedAd(const std::string& unit) override { rewardedLoads.push_back(unit); }
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void ShowRewardedAd(const std::string& unit) override {
        rewardedShows.push_back(unit);
        rewardedReady = false;
    }
    void CreateBanner(const std::string& unit, sdk::ads::BannerPosition position) override {
        bannersCreated.push_back(unit);
        bannerPosition = position;
    }
    void ShowBanner(const std::string&) override { ++bannerShows; }
    void HideBanner(const std::string&) override { ++bannerHides; }

    std::string sdkKey;
    bool userConsent = false;
    int initializeCalls = 0;
    bool muted = false;
    bool interstitialReady = false;
    bool rewardedReady = false;
    std::vector<std::string> interstitialLoads, interstitialShows, rewardedLoads, rewardedShows,
        bannersCreated;
    sdk::ads::BannerPosition bannerPosition = sdk::ads::BannerPosition::TopCenter;
    int bannerShows = 0;
    int bannerHides = 0;
};

// Holds the parameters by value, as they stood at the call, because the caller keeps its own map
// and may go on changing it.
struct SentEvent {
    std::string operation;
    ParameterMap param;
    AnalyticSendType type;
};

class RecordingAnalyticService : public Vant::Games::Core::Service,
                                 public Vant::Games::Core::Services::IAnalyticService {
  public:
    VANT_INJECTION_ALIAS(Vant::Games::Core::Services::IAnalyticService);
    VANT_INJECT(RecordingAnalyticService, Vant::Games::Core::Service);

    Vant::Games::Core::Services::DefaultParamDelegate DefaultParam() const override { return {}; }
    void SetDefaultParam(Vant::Games::Core::Services::DefaultParamDelegate) override {}
    void RunServiceManual() override { ++manualStarts; }
// Turns the shared operation list into one override per entry. Only Operation is used: its text
// becomes the recorded name, such as "VideoAdsStarted", which is what Results is asked for.
#define ADSTEST_RECORD(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void Operation(ParameterMap& p, AnalyticSendType t) override {                  \
        sent.push_back({#Operation, p, t});                                         \
    }
    VANT_ANALYTIC_OPERATIONS(ADSTEST_RECORD)
#undef ADSTEST_RECORD
    void CustomEvent(const std::string& name, ParameterMap& p, bool, AnalyticSendType t) override {
        // Custom events go into the same list under their own names, so one named like an
        // operation would be counted with it. The unnamed bool is not recorded.
        sent.push_back({name, p, t});
    }

    int manualStarts = 0;
    std::vector<SentEvent> sent;
};

class FakeInternetStatusService : public Vant::Games::Core::Service,
                                  public Vant::Games::Core::Services::IInternetStatusService {
  public:
    VANT_INJECTION_ALIAS(Vant::Games::Core::Services::IInternetStatusService);
    VANT_INJECT(FakeInternetStatusService, Vant::Games::Core::Service);

    bool IsConnectedToInternet() const override { return connected; }
    engine::Event<bool>& OnConnectionStatusChange() override { return _changed; }
    void ForceCheckInternetConnection() override {}

    // Changing this raises nothing. A test that wants the change announced must also raise the
    // event returned by OnConnectionStatusChange.
    bool connected = true;

  private:
    engine::Event<bool> _changed;
};

class AdsTest : public hosttest::HostTest {
  protected:
    using AdsService = Vant::Games::Core::Services::AdsService;

    AdsTest() {
        auto sdk = std::make_unique<ScriptedAdSdk>();
        // Taken before the move, which leaves the unique_ptr empty. A test that installs another
        // SDK, as the house-ads run does, uses its own pointer instead of Sdk().
        _sdk = sdk.get();
        sdk::ads::AdSdk::Install(std::move(sdk));
        Vant::Games::Core::TimeUtils::CurrentGetTimeMethod = &Now;
        s_now = Vant::Games::Core::DateTime::Utc(2026, 1, 1);
    }
    ~AdsTest() override {
        // The time source is global and outlives the fixture; left in place, it would give later
        // tests the frozen s_now.
        Vant::Games::Core::TimeUtils::CurrentGetTimeMethod = &Vant::Games::Core::TimeUtils::GetNow;
    }

    // Boots a host with the ads service and its two fakes; `settings` are fields of the ads record.
    void Start(const std::string& settings = "") {
        using Vant::Games::Core::App;
        using Vant::Games::Core::ServiceRegistration;
        // The registry, the settings asset and the core settings must all be in place before Boot,
        // which starts the app from them.
        App::SetServiceRegistry(
            {ServiceRegistration::Of<AdsService>("AdsService"),
             ServiceRegistration::Of<RecordingAnalyticService>("AnalyticService"),
             ServiceRegistration::Of<FakeInternetStatusService>("InternetStatusService")});
        // Extra fields are added with a leading comma only when there are some, so the JSON stays
        // valid: "x":1 gives ...,"autoShowBannerDelay":2,"x":1}.
        WriteAsset("Settings/AdsSettings.json",
                   R"({"class":"AdsSettings","adSdkKey":"key","androidInterstitialAdUnitId":"inter",)"
                   R"("androidRewardedAdUnitId":"reward","androidBannerAdUnitId":"banner",)"
                   R"("firstInterstitialDelayAndroid":10,"interstitialDelayAndroid":20,)"
                   R"("interstitialDelayAfterRewardAndroid":40,"autoShowBannerDelay":2)" +
                       (settings.empty() ? "" : "," + settings) + "}");
        WriteCoreSettings(R"("CoreSettingsList":["Settings/AdsSettings"])");
        Boot();
        StepFrame();
        ASSERT_TRUE(App::Initialized());
        // The host creates the services, so they are found by type; the order of the registry does
        // not matter here.
        for (auto* s : App::Instance()->Services()) {
            if (auto* a = dynamic_cast<AdsService*>(s)) {
                _ads = a;
            } else if (auto* r = dynamic_cast<RecordingAnalyticService*>(s)) {
                _analytics = r;
            } else if (auto* n = dynamic_cast<FakeInternetStatusService*>(s)) {
                _internet = n;
            }
        }
        ASSERT_TRUE(_ads && _analytics && _internet);
        // Both signals go into one list, so a test can check their order as well as their number.
        // Anything sent during the boot frame comes too early to be noted.
        auto* broker = App::SharedSignalsBroker();
        broker->Subscribe<Vant::Games::Core::UiBlockingOperationStart>(
            [this](const Vant::Games::Core::UiBlockingOperationStart&) { ui.push_back("start"); });
        broker->Subscribe<Vant::Games::Core::UiBlockingOperationEnd>(
            [this](const Vant::Games::Core::UiBlockingOperationEnd&) { ui.push_back("end"); });
    }
    // Runs the manual start through the set-up routine with both ads loaded at once.
    void StartAndSetUp(const std::string& settings = "") {
        Start(settings);
        // Readiness is set before the manual start, so no load has to be waited for. The scripted
        // SDK never raises SdkInitialized itself, so it is raised by hand once the first second
        // has passed, and the three frames let the routine go on.
        _sdk->interstitialReady = true;
        _sdk->rewardedReady = true;
        _ads->RunServiceManual();
        Driver().AdvanceSeconds(1.05);
        _sdk->Events().SdkInitialized.Raise();
        StepFrames(3);
    }
    void PassTimestamp(int seconds) {
        // Moves only the timestamps and steps no frame: 20 takes the clock from 00:00:00 to
        // 00:00:20, while frame timers stand still. The kind is carried over so the value stays
        // UTC.
        s_now = Vant::Games::Core::DateTime(s_now.SinceEpoch() + std::chrono::seconds(seconds), s_now.Kind());
    }
    std::vector<std::string> Results(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& e : _analytics->sent) {
            if (e.operation == operation) {
                // Each matching event must hold a string under "result"; std::get throws for a
                // value of another type.
                out.push_back(std::get<std::string>(*e.param.Find("result")));
            }
        }
        return out;
    }

    ScriptedAdSdk& Sdk() { return *_sdk; }
    AdsService& Ads() { return *_ads; }
    RecordingAnalyticService& Analytics() { return *_analytics; }
    FakeInternetStatusService& Internet() { return *_internet; }
    std::vector<std::string> ui;

  private:
    static Vant::Games::Core::DateTime Now() { return s_now; }
    // Static because the time source is a plain function pointer and Now has no object to read
    // from. The constructor sets it again for each test.
    static inline Vant::Games::Core::DateTime s_now;
    ScriptedAdSdk* _sdk = nullptr;
    AdsService* _ads = nullptr;
    RecordingAnalyticService* _analytics = nullptr;
    FakeInternetStatusService* _internet = nullptr;
};

}  // namespace adstest
