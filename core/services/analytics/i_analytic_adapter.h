#pragma once
// One analytics SDK behind the analytics service. The service hands an event to every adapter whose own
// flag is in the event's send type.

#include <string>

#include "core/services/analytics/analytic_settings.h"
#include "core/services/contracts/analytic_operations.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class IAnalyticAdapter {
  public:
    virtual ~IAnalyticAdapter() = default;
    virtual Services::AnalyticSendType AnalyticSendType() const = 0;
    // Called once, right after the adapter is added.
    virtual void Initialize(const Settings::AnalyticSettings& settings) = 0;

#define VANT_ANALYTIC_DECLARE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    virtual void AdapterOperation(ParameterMap& param) = 0;
    VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_DECLARE)
#undef VANT_ANALYTIC_DECLARE
    virtual void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) = 0;
};

}  // namespace Vant::Games::Core::Services
