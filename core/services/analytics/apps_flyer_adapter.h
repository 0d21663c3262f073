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

    void VideoAdsAvailable(ParameterMap&) override {}
    void VideoAdsStared(ParameterMap&) override {}
    void VideoAdsWatch(ParameterMap&) override {}
    void RateUs(ParameterMap&) override {}
    void LevelStart(ParameterMap&) override {}
    void LevelFinish(ParameterMap&) override {}
    void StageStart(ParameterMap&) override {}
    void StageFinish(ParameterMap&) override {}
    void Tutorial(ParameterMap&) override {}
    void Technical(ParameterMap&) override {}
    void LevelUp(ParameterMap&) override {}
    void Errors(ParameterMap&) override {}
    void SkinUnlock(ParameterMap&) override {}
    void AbGroup(ParameterMap&) override {}
    void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) override;

    // The map as the second SDK takes it: the same keys in order, each value as text.
    static sdk::analytics::StringParams ToStringMap(const ParameterMap& param);
};

}  // namespace Vant::Games::Core::Services
