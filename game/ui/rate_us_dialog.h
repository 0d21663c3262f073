#pragma once
// Asks the player to rate the game with stars. Confirming reports the rating and marks the game rated;
// only the top rating opens the store page. Every close reports it and dispatches RateUsDialogClosed, on
// which the game goes on to the next level.

#include <string>
#include <vector>

#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_delayed_call_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/scene_object.h"

class RateUsDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(RateUsDialog, Vant::Games::Core::BaseViewController, &RateUsDialog::_rateUsService,
                &RateUsDialog::_delayedCallService, &RateUsDialog::_analyticService);

  public:
    static constexpr float MAYBE_LATER_DELAY = 1.5f;  // seconds
    static constexpr int STORE_ABOVE = 3;             // star index; the fifth star opens the store

    // Template fields: the lit star images by index, the buttons.
    std::vector<engine::Weak<engine::SceneObject>> stars;
    engine::Weak<engine::SceneObject> buttonRate;
    engine::Weak<engine::SceneObject> buttonRateDisabled;
    engine::Weak<engine::SceneObject> buttonMaybeLater;

    void InitWithData(const std::any& data) override;
    void OnStarClick(int starIndex);
    void OnRateUsClick();
    void OnExitClick();
    // Closes whether or not closing is enabled.
    void OnShroudClicked() override;

    int CurrentRate() const { return _currentRate; }
    const std::string& Reason() const { return _reason; }

  protected:
    void onClosedInternal() override;
    void OnDestroy() override;

  private:
    void ShowMaybeLater();
    engine::Routine StoreRedirect();
    void SendRateUs(int result);

    Vant::Games::Core::Services::IRateUsService* _rateUsService = nullptr;
    Vant::Games::Core::Services::IDelayedCallService* _delayedCallService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    int _currentRate = 4;
    std::string _reason;
};
