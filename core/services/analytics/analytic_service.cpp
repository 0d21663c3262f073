/*
 * Builds the SDK launchers and adapters from the settings and passes each event through one shared
 * routine, Send. The operations are generated from a table by macro and differ only in their log
 * line and the adapter method they call; CustomEvent joins the same path with a name chosen at run
 * time. Settings and default parameters both have fallbacks, so the service works before either is
 * supplied.
 */
#include "core/services/analytics/analytic_service.h"

#include "core/services/analytics/app_metrica_adapter.h"
#include "core/services/analytics/app_metrica_ext.h"
#include "core/services/analytics/apps_flyer_adapter.h"
#include "engine/scene/scene_object.h"
#include "sdk/analytics/apps_flyer.h"

namespace Vant::Games::Core::Services {
namespace {

// A named function because the fallback delegate in DefaultParam binds to a function known at
// compile time.
ParameterMap EmptyParams() {
    return {};
}

// The static lives until the program ends, so the reference can be handed to adapters without a
// lifetime concern here.
const Settings::AnalyticSettings& Defaults() {
    static const Settings::AnalyticSettings settings;
    return settings;
}

}  // namespace

void AnalyticService::Run() {
    Log("[ANALYTICS] -> Service run");
    const auto& settings = _settings ? *_settings : Defaults();
    if (settings.appMetricaEnabled) {
        Log("[ANALYTICS] -> Add AppMetrica Launcher");
        auto& launcher = Object().CreateChild("AppMetricaLauncher");
        // The launcher's creation step copies ApiKey and SessionTimeoutSec into the SDK's
        // configuration, so the object stays inactive until both are filled in. Activating it
        // earlier would configure the SDK with the component's defaults.
        launcher.SetActive(false);
        auto& ext = launcher.AddComponent<AppMetricaExt>();
        ext.ApiKey = settings.appMetricaApiKey;
        ext.SessionTimeoutSec = settings.appMetricaSessionTimeoutSec;
        launcher.SetActive(true);
        AddAdapter(std::make_unique<AppMetricaAdapter>());
    }
    Service::Run();
}

// Meant to be called once: each call makes another launcher and another adapter, and Send would
// then deliver a custom event to both adapters.
void AnalyticService::RunServiceManual() {
    const auto& settings = _settings ? *_settings : Defaults();
    if (!settings.appsFlyerEnabled) {
        return;
    }
    Log("[ANALYTICS] -> Add AppsFlyer Launcher");
    auto& launcher = Object().CreateChild("AppsFlyerLauncher");
    launcher.SetActive(false);
    auto& sdkLauncher = launcher.AddComponent<sdk::analytics::AppsFlyerLauncher>();
    sdkLauncher.devKey = settings.appsFlyerDevKey;
    sdkLauncher.appId = settings.appsFlyerAppId;
    sdkLauncher.getConversionData = true;
    launcher.SetActive(true);
    AddAdapter(std::make_unique<AppsFlyerAdapter>());
}

void AnalyticService::AddAdapter(std::unique_ptr<IAnalyticAdapter> adapter) {
    // Ownership moves into the list first, so the argument is empty afterwards and Initialize has
    // to go through back(). The adapter must not be null.
    _adapters.push_back(std::move(adapter));
    _adapters.back()->Initialize(_settings ? *_settings : Defaults());
}

DefaultParamDelegate AnalyticService::DefaultParam() const {
    if (_defaultParam) {
        return _defaultParam;
    }
    static const DefaultParamDelegate empty = DefaultParamDelegate::Bind<&EmptyParams>();
    return empty;
}

void AnalyticService::AddDefaultParams(ParameterMap& param) {
    // The supplier is asked again for each event, so it can return values that change during play.
    ParameterMap defaults = DefaultParam()();
    for (const auto& [key, value] : defaults) {
        // Add refuses a key that is already present. If the caller set level to 5 and the defaults
        // hold level 3, the event carries 5. The defaults remain in the caller's map after the
        // send, so a map used again meets its own earlier defaults here.
        if (!param.Add(key, value)) {
            // The caller's value stands; the event still goes out.
            LogError(
                "[ANALYTICS] -> the event already holds the default parameter '{0}'; its own value is kept",
                key);
        }
    }
}

template <typename Call>
void AnalyticService::Send(const char* logLine, ParameterMap& param,
                           Services::AnalyticSendType analyticSendType, Call call) {
    // The line is passed as an argument, not as the format, so braces in a custom event's name are
    // not read as placeholders.
    Log("{0}", logLine);
    AddDefaultParams(param);
    for (const auto& adapter : _adapters) {
        // Send types are bit flags. With adapters flagged 1 and 2, a send type of 3 reaches both,
        // 2 reaches just the second, and 0 reaches neither.
        if ((static_cast<std::int32_t>(adapter->AnalyticSendType()) &
             static_cast<std::int32_t>(analyticSendType)) != 0) {
            call(*adapter);
        }
    }
}

// EventName and SentAtOnce go unused here: the adapter decides what the event is called and
// whether to flush. The lambda holds the map by reference, so adapters see the defaults that Send
// has added.
#define VANT_ANALYTIC_SEND(Operation, AdapterOperation, EventName, SentAtOnce, LogLine)                  \
    void AnalyticService::Operation(ParameterMap& param, Services::AnalyticSendType analyticSendType) {  \
        Send(LogLine, param, analyticSendType, [&](IAnalyticAdapter& a) { a.AdapterOperation(param); }); \
    }
VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_SEND)
#undef VANT_ANALYTIC_SEND

void AnalyticService::CustomEvent(const std::string& eventName, ParameterMap& param, bool instant,
                                  Services::AnalyticSendType analyticSendType) {
    const std::string line = "[ANALYTICS] -> CustomEvent - action: " + eventName;
    Send(line.c_str(), param, analyticSendType,
         [&](IAnalyticAdapter& a) { a.CustomEvent(eventName, param, instant); });
}

}  // namespace Vant::Games::Core::Services
