/*
 * Converts the service's parameter maps into the SDK's own list and reports them through the
 * shared AppMetricaExt instance. The generated operations and CustomEvent all end in Report, which
 * optionally flushes the SDK's buffer after queuing the event.
 */
#include "core/services/analytics/app_metrica_adapter.h"

#include "core/services/analytics/analytic_events.h"
#include "core/services/analytics/app_metrica_ext.h"
#include "engine/app/application.h"

namespace Vant::Games::Core::Services {
namespace {

sdk::analytics::EventParams ToSdk(const ParameterMap& param) {
    sdk::analytics::EventParams out;
    out.reserve(param.Count());
    for (const auto& [key, value] : param) {
        // The visitor is generic, so each alternative a ParameterMap value can hold must be
        // convertible to ParamValue; a new alternative without a conversion fails to compile here.
        out.emplace_back(key, std::visit([](const auto& v) { return sdk::analytics::ParamValue(v); }, value));
    }
    return out;
}

}  // namespace

void AppMetricaAdapter::Initialize(const Settings::AnalyticSettings&) {
    AppMetricaExt::Instance().SetUserProfileID(engine::Application::DeviceUniqueIdentifier());
}

void AppMetricaAdapter::Report(const char* eventName, const ParameterMap& param, bool sendNow) {
    auto& sdk = AppMetricaExt::Instance();
    sdk.ReportEvent(eventName, ToSdk(param));
    // The flush follows the report so that the buffer being sent already includes this event.
    if (sendNow) {
        sdk.SendEventsBuffer();
    }
}

#define VANT_ANALYTIC_REPORT(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void AppMetricaAdapter::AdapterOperation(ParameterMap& param) {                       \
        Report(AnalyticEvents::EventName, param, SentAtOnce);                             \
    }
// The table's SentAtOnce column becomes sendNow, so an event's urgency is changed in the table,
// not here.
VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_REPORT)
#undef VANT_ANALYTIC_REPORT

void AppMetricaAdapter::CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) {
    Report(eventName.c_str(), param, instant);
}

}  // namespace Vant::Games::Core::Services
