#pragma once

#include <string>

#include "core/i_service.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

// Every send adds the default parameters to the very map it is given, then hands the event to each
// adapter selected by the send type. Callers must not use a key the default parameters also supply.
class IAnalyticService : public virtual IService {
  public:
    virtual DefaultParamDelegate DefaultParam() const = 0;
    virtual void SetDefaultParam(DefaultParamDelegate supplier) = 0;
    virtual void RunServiceManual() = 0;

    virtual void VideoAdsAvailable(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void VideoAdsStarted(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void VideoAdsWatch(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void RateUs(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void LevelStart(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void LevelFinish(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void StageStart(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void StageFinish(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void Tutorial(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void Technical(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void LevelUp(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void Errors(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void SkinUnlock(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void AbGroup(ParameterMap& param, AnalyticSendType analyticSendType) = 0;
    virtual void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant,
                             AnalyticSendType analyticSendType) = 0;
};

}  // namespace Vant::Games::Core::Services
