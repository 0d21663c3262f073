#pragma once

#include <string>

#include "core/i_service.h"
#include "core/services/contracts/analytic_operations.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

// Every send adds the default parameters to the very map it is given, then hands the event to each
// adapter selected by the send type. Callers must not use a key the default parameters also supply.
class IAnalyticService : public virtual IService {
  public:
    virtual DefaultParamDelegate DefaultParam() const = 0;
    virtual void SetDefaultParam(DefaultParamDelegate supplier) = 0;
    virtual void RunServiceManual() = 0;

#define VANT_ANALYTIC_DECLARE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    virtual void Operation(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_DECLARE)
#undef VANT_ANALYTIC_DECLARE
    virtual void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant,
                             AnalyticSendType analyticSendType) = 0;
};

}  // namespace Vant::Games::Core::Services
