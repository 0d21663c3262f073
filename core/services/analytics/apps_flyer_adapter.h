#pragma once
// Carries custom events to the second SDK, every value turned into its text ("True"/"False" for
// booleans, numbers in decimal); it takes no other kind of event.

#include "core/services/analytics/i_analytic_adapter.h"
#include "sdk/analytics/event_params.h"

namespace Vant::Games::Core::Services {

class AppsFlyerAdapter final : public IAnalyticAdapter {
  public:
    Services::AnalyticSendType AnalyticSendType() const override {
        return Services::AnalyticSendType::AppsFlyer;
    }
    // Sets the SDK's minimum time between sessions.
    void Initialize(const Settings::AnalyticSettings& settings) override;

    // AppsFlyer takes only custom events.
#define VANT_ANALYTIC_IGNORE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void AdapterOperation(ParameterMap&) override {}
    VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_IGNORE)
#undef VANT_ANALYTIC_IGNORE
    void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) override;

    // The map as the second SDK takes it: the same keys in order, each value as text.
    static sdk::analytics::StringParams ToStringMap(const ParameterMap& param);
};

}  // namespace Vant::Games::Core::Services
