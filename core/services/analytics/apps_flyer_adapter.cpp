/*
 * Passes custom events to the shared second SDK, converting each parameter map to text on the way;
 * the adapter itself keeps no state.
 */
#include "core/services/analytics/apps_flyer_adapter.h"

#include "sdk/analytics/apps_flyer.h"

namespace Vant::Games::Core::Services {

// Only the session timeout is taken from the settings here.
void AppsFlyerAdapter::Initialize(const Settings::AnalyticSettings& settings) {
    sdk::analytics::AppsFlyer::Instance().SetMinTimeBetweenSessions(settings.appsFlyerSessionTimeoutSec);
}

sdk::analytics::StringParams AppsFlyerAdapter::ToStringMap(const ParameterMap& param) {
    sdk::analytics::StringParams out;
    out.reserve(param.Count());
    for (const auto& [key, value] : param) {
        out.emplace_back(key, ParameterMap::ToText(value));
    }
    return out;
}

// The instant flag is ignored: each event goes straight to SendEvent either way.
void AppsFlyerAdapter::CustomEvent(const std::string& eventName, ParameterMap& param, bool) {
    sdk::analytics::AppsFlyer::Instance().SendEvent(eventName, ToStringMap(param));
}

}  // namespace Vant::Games::Core::Services
