#pragma once
// One analytics SDK behind the analytics service. The service hands an event to every adapter whose own
// flag is in the event's send type.

#include <string>

#include "core/services/analytics/analytic_settings.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class IAnalyticAdapter {
  public:
    virtual ~IAnalyticAdapter() = default;
    virtual Services::AnalyticSendType AnalyticSendType() const = 0;
    // Called once, right after the adapter is added.
    virtual void Initialize(const Settings::AnalyticSettings& settings) = 0;

    virtual void VideoAdsAvailable(ParameterMap& param) = 0;
    virtual void VideoAdsStared(ParameterMap& param) = 0;
    virtual void VideoAdsWatch(ParameterMap& param) = 0;
    virtual void RateUs(ParameterMap& param) = 0;
    virtual void LevelStart(ParameterMap& param) = 0;
    virtual void LevelFinish(ParameterMap& param) = 0;
    virtual void StageStart(ParameterMap& param) = 0;
    virtual void StageFinish(ParameterMap& param) = 0;
    virtual void Tutorial(ParameterMap& param) = 0;
    virtual void Technical(ParameterMap& param) = 0;
    virtual void LevelUp(ParameterMap& param) = 0;
    virtual void Errors(ParameterMap& param) = 0;
    virtual void SkinUnlock(ParameterMap& param) = 0;
    virtual void AbGroup(ParameterMap& param) = 0;
    virtual void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) = 0;
};

}  // namespace Vant::Games::Core::Services
