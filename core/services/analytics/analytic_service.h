#pragma once
// IAnalyticService: a facade over the analytics SDKs' adapters. Every send logs its line, adds the
// default parameters into the caller's own map (in the supplier's order), then hands the event to each
// adapter whose flag is in the send type, in set-up order. The first SDK's launcher and adapter are set up
// when the service runs (when enabled), the second SDK's on the manual start; events sent before an
// adapter exists are not kept for it.

#include <memory>
#include <string>
#include <vector>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/analytics/analytic_settings.h"
#include "core/services/analytics/i_analytic_adapter.h"
#include "core/services/contracts/i_analytic_service.h"

namespace Vant::Games::Core::Services {

class AnalyticService : public Service, public IAnalyticService {
  public:
    VANT_INJECTION_ALIAS(IAnalyticService);
    VANT_INJECT(AnalyticService, Service, &AnalyticService::_settings);

    void Run() override;

    // Until set, a supplier of an empty map.
    DefaultParamDelegate DefaultParam() const override;
    void SetDefaultParam(DefaultParamDelegate supplier) override { _defaultParam = std::move(supplier); }
    void RunServiceManual() override;

#define VANT_ANALYTIC_DECLARE(Operation, AdapterOperation, EventName, SentAtOnce, LogLine) \
    void Operation(ParameterMap& param, Services::AnalyticSendType analyticSendType) override;
    VANT_ANALYTIC_OPERATIONS(VANT_ANALYTIC_DECLARE)
#undef VANT_ANALYTIC_DECLARE
    void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant,
                     Services::AnalyticSendType analyticSendType) override;

    // The adapters in set-up order.
    const std::vector<std::unique_ptr<IAnalyticAdapter>>& Adapters() const {
        return _adapters;
    }
    // Adds an adapter and initialises it (the set-up steps use it; tests add their own).
    void AddAdapter(std::unique_ptr<IAnalyticAdapter> adapter);

  private:
    template <typename Call>
    void Send(const char* logLine, ParameterMap& param, Services::AnalyticSendType analyticSendType,
              Call call);
    void AddDefaultParams(ParameterMap& param);

    const Settings::AnalyticSettings* _settings = nullptr;
    std::vector<std::unique_ptr<IAnalyticAdapter>> _adapters;
    DefaultParamDelegate _defaultParam;
};

}  // namespace Vant::Games::Core::Services
