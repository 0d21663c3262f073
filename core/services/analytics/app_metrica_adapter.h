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

    void VideoAdsAvailable(ParameterMap& param) override;
    void VideoAdsStared(ParameterMap& param) override;
    void VideoAdsWatch(ParameterMap& param) override;
    void RateUs(ParameterMap& param) override;
    void LevelStart(ParameterMap& param) override;
    void LevelFinish(ParameterMap& param) override;
    void StageStart(ParameterMap& param) override;
    void StageFinish(ParameterMap& param) override;
    void Tutorial(ParameterMap& param) override;
    void Technical(ParameterMap& param) override;
    void LevelUp(ParameterMap& param) override;
    void Errors(ParameterMap& param) override;
    void SkinUnlock(ParameterMap& param) override;
    void AbGroup(ParameterMap& param) override;
    void CustomEvent(const std::string& eventName, ParameterMap& param, bool instant) override;

  private:
    static void Report(const char* eventName, const ParameterMap& param, bool sendNow);
};

}  // namespace Vant::Games::Core::Services
