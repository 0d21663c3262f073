#pragma once
// The menus on a booted host: the UI service with the framework's and the menus' templates and the real
// game data, options, locale, rate-us, delayed-call and internet-status services over a store in the
// test's data folder; sounds and analytics events are recorded. The catalogue has `levelCount` levels
// (ids 1.., 5 items each) unless a test writes its own GamePlaySettings before Start.

#include <any>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/services/contracts/analytic_operations.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/ui/ui_fixture.h"
#include "core/ui/ui_service.h"
#include "core/ui/ui_signals.h"
#include "core/ui/ui_templates.h"

namespace menutest {

using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Services;

class RecordingAnalyticService : public Service, public IAnalyticService {
    VANT_INJECTION_ALIAS(Services::IAnalyticService);
    VANT_INJECT(RecordingAnalyticService, Service);

  public:
    struct Event {
        std::string name;
        ParameterMap params;
        bool instant = false;
        AnalyticSendType type = AnalyticSendType::None;
    };
    std::vector<Event> events;

    DefaultParamDelegate DefaultParam() const override { return {}; }
    void SetDefaultParam(DefaultParamDelegate) override {}
    void RunServiceManual() override {}
#define MENUTEST_EVENT(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void Operation(ParameterMap& p, AnalyticSendType t) override {                  \
        events.push_back({#Operation, p, false, t});                                \
    }
    VANT_ANALYTIC_OPERATIONS(MENUTEST_EVENT)
#undef MENUTEST_EVENT
    void CustomEvent(const std::string& name, ParameterMap& p, bool instant, AnalyticSendType t) override {
        events.push_back({name, p, instant, t});
    }
    // "name action=value ..." for each event, values as text.
    std::vector<std::string> Lines() const;
};

// Ads that are never ready: every show request is refused.
class RefusingAds : public Service, public IAdsService {
    VANT_INJECTION_ALIAS(Services::IAdsService);
    VANT_INJECT(RefusingAds, Service);

  public:
    bool IsNeedToSkipInterstitial() const override { return false; }
    void SetIsNeedToSkipInterstitial(bool) override {}
    AdShowDelegate AdShowFunc() const override { return {}; }
    void SetAdShowFunc(AdShowDelegate) override {}
    void RunServiceManual() override {}
    bool IsInterstitialVideoReady() override { return false; }
    bool IsRewardVideoReady() override { return false; }
    bool ShowRewarded(const std::string&, Callback, bool) override {
        _notReady.Raise();
        return false;
    }
    void ShowInterstitial(Callback, const std::string&, bool) override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    void LoadInterstitial() override {}
    void LoadRewardedAd() override {}
    void CreteBanner() override {}
    void ResetInterstitialTimer() override {}
    engine::Event<>& OnAdNotReady() override { return _notReady; }
    engine::Event<bool>& OnMuteGame() override { return _mute; }

  private:
    engine::Event<> _notReady;
    engine::Event<bool> _mute;
};

class MenuTest : public hosttest::HostTest {
  protected:
    MenuTest();
    ~MenuTest() override;

    void WriteLevels(int count);
    // Boots the host and runs its first frame.
    void Start();

    template <typename T>
    T& Get() {
        for (auto* s : App::Instance()->Services()) {
            if (auto* t = dynamic_cast<T*>(s)) {
                return *t;
            }
        }
        throw std::logic_error("service not in the registry");
    }
    UIService& Ui() { return Get<UIService>(); }
    uitest::RecordingAudioService& Audio() { return Get<uitest::RecordingAudioService>(); }
    RecordingAnalyticService& Analytics() { return Get<RecordingAnalyticService>(); }
    ISignalsBroker& Broker() { return *App::Instance(); }

    // Shows a view by name and returns its controller as T.
    template <typename T>
    T* Show(const std::string& name, std::any data = {},
            ViewCreationOptions options = ViewCreationOptions::None) {
        Broker().Dispatch(ShowView{std::move(data), options, name});
        return dynamic_cast<T*>(Ui().GetLastDialog());
    }
    // Taps the centre of a named node under `root` through the real UI hit test.
    bool TapNode(engine::SceneObject& root, const std::string& path);
    static engine::SceneObject& ObjectOf(IViewController* view) {
        return dynamic_cast<engine::Component*>(view)->Object();
    }
    std::vector<std::string> OptionKeysStored();

    // Services a test adds to the registry before Start.
    std::vector<ServiceRegistration> extraServices;

  private:
    engine::SceneObject* _roots = nullptr;
    std::vector<ServiceRegistration> _registry;
};

}  // namespace menutest
