/*
 * Turns the service's event calls into reports on the shared SDK object. Each event method picks a
 * name and an urgency and passes them to Report, which converts the parameter map, reports the
 * event and, for urgent kinds, asks for the buffer to be sent. The adapter holds no state of its
 * own: the SDK comes from AppMetricaExt::Instance(), which makes it on first use.
 */
#include "core/services/analytics/app_metrica_adapter.h"

#include "core/services/analytics/analytic_events.h"
#include "core/services/analytics/app_metrica_ext.h"
#include "engine/app/application.h"

namespace Vant::Games::Core::Services {
namespace {

// Visits each value to wrap whichever type it holds in the SDK's own parameter type, so numbers
// and booleans are not flattened to text here. Keys keep the map's iteration order.
sdk::analytics::EventParams ToSdk(const ParameterMap& param) {
    sdk::analytics::EventParams out;
    out.reserve(param.Count());
    for (const auto& [key, value] : param) {
        out.emplace_back(key, std::visit([](const auto& v) { return sdk::analytics::ParamValue(v); }, value));
    }
    return out;
}

}  // namespace

// The settings are not read here: the launcher component passes its own key and session timeout to
// the SDK when it activates it.
void AppMetricaAdapter::Initialize(const Settings::AnalyticSettings&) {
    AppMetricaExt::Instance().SetUserProfileID(engine::Application::DeviceUniqueIdentifier());
}

void AppMetricaAdapter::Report(const char* eventName, const ParameterMap& param, bool sendNow) {
    auto& sdk = AppMetricaExt::Instance();
    sdk.ReportEvent(eventName, ToSdk(param));
    // Runs after ReportEvent so that the request to send also covers the event just reported.
    if (sendNow) {
        sdk.SendEventsBuffer();
    }
}

void AppMetricaAdapter::VideoAdsAvailable(ParameterMap& param) {
    Report(AnalyticEvents::VIDEO_ADS_AVAILABLE, param, false);
}
void AppMetricaAdapter::VideoAdsStared(ParameterMap& param) {
    Report(AnalyticEvents::VIDEO_ADS_STARTED, param, false);
}
void AppMetricaAdapter::VideoAdsWatch(ParameterMap& param) {
    Report(AnalyticEvents::VIDEO_ADS_WATCH, param, false);
}
void AppMetricaAdapter::RateUs(ParameterMap& param) {
    Report(AnalyticEvents::RATE_US, param, false);
}
void AppMetricaAdapter::LevelStart(ParameterMap& param) {
    Report(AnalyticEvents::LEVEL_START, param, true);
}
void AppMetricaAdapter::LevelFinish(ParameterMap& param) {
    Report(AnalyticEvents::LEVEL_FINISH, param, true);
}
void AppMetricaAdapter::StageStart(ParameterMap& param) {
    Report(AnalyticEvents::STAGE_START, param, true);
}
void AppMetricaAdapter::StageFinish(ParameterMap& param) {
    Report(AnalyticEvents::STAGE_FINISH, param, true);
}
void AppMetricaAdapter::Tutorial(ParameterMap& param) {
    Report(AnalyticEvents::TUTORIAL, param, true);
}
void AppMetricaAdapter::Technical(ParameterMap& param) {
    Report(AnalyticEvents::TECHNICAL, param, true);
}
void AppMetricaAdapter::LevelUp(ParameterMap& param) {
    Report(AnalyticEvents::LEVEL_UP, param, false);
}
void AppMetricaAdapter::Errors(ParameterMap& param) {
    Report(AnalyticEvents::ERRORS, param, true);
}
void AppMetricaAdapter::SkinUnlock(ParameterMap& param) {
    Report(AnalyticEvents::SKIN_UNLOCK, param, false);
}
void AppMetricaAdapter::AbGroup(ParameterMap& param) {
    Report(AnalyticEvents::AB_GROUP, param, true);
}
// Here the caller chooses the urgency; the other event methods fix it. The c_str() pointer is
// valid because the name outlives the call to Report.
void AppMetricaAdapter::CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) {
    Report(eventName.c_str(), param, instant);
}

}  // namespace Vant::Games::Core::Services
