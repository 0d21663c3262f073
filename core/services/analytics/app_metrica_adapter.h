#pragma once
// Carries the analytics service's events to the first SDK: each under its event name, with the caller's
// map as it is; the kinds that matter at once (level and stage steps, tutorial, technical, errors, A/B
// groups, and custom events asked as instant) ask the SDK to send its buffer right away.

#include "core/services/analytics/i_analytic_adapter.h"

namespace Vant::Games::Core::Services {

class AppMetricaAdapter final : public IAnalyticAdapter {
  public:
    Services::AnalyticSendType AnalyticSendType() const override {
        return Services::AnalyticSendType::AppMetrica;
    }
    // Sets the SDK's user profile id to the device's identifier.
    void Initialize(const Settings::AnalyticSettings& settings) override;

#define VANT_ANALYTIC_DECLARE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void AdapterOperation(ParameterMap& param) override;
    VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_DECLARE)
#undef VANT_ANALYTIC_DECLARE
    void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) override;

  private:
    static void Report(const char* eventName, const ParameterMap& param, bool sendNow);
};

}  // namespace Vant::Games::Core::Services
