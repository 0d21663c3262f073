#pragma once
// Asks the player for a star rating (view "RateUsDialog", payload: the show reason). Confirming reports
// the rating, marks the game as rated and, for the top rating only, opens the store page one frame later.
// Every close reports a rating of 0 and dispatches RateUsDialogClosed. The dismiss button appears 1.5 s
// after the dialog does.

#include <cstdint>
#include <string>
#include <vector>

#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_delayed_call_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/weak.h"

namespace engine {
class SceneObject;
}

class RateUsDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(RateUsDialog, Vant::Games::Core::BaseViewController, &RateUsDialog::_rateUsService,
                &RateUsDialog::_delayedCallService, &RateUsDialog::_analyticService);

  public:
    static constexpr float MAYBE_LATER_DELAY = 1.5f;  // seconds, real time
    static constexpr int STORE_THRESHOLD = 3;         // a chosen index above this opens the store
    // The show reason of the prompt after a level, over the game screen.
    static constexpr const char* LEVEL_END_REASON = "level_end";

    // Authored: the lit star pictures, by index.
    std::vector<engine::Weak<engine::SceneObject>> stars;
    engine::Weak<engine::SceneObject> buttonRate;
    engine::Weak<engine::SceneObject> buttonRateDisabled;
    engine::Weak<engine::SceneObject> buttonMaybeLater;

    void InitWithData(const std::any& data) override;
    void OnStarClick(int starIndex);
    void OnRateUsClick();
    void OnExitClick();
    void OnShroudClicked() override;

    std::int32_t CurrentRate() const { return _currentRate; }
    const std::string& Reason() const { return _reason; }

  protected:
    void onClosedInternal() override;
    void OnDestroy() override;

  private:
    engine::Routine StoreRedirect();
    void ShowMaybeLater();
    void SendRateUs(std::int32_t result);

    Vant::Games::Core::Services::IRateUsService* _rateUsService = nullptr;
    Vant::Games::Core::Services::IDelayedCallService* _delayedCallService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    std::int32_t _currentRate = 4;
    std::string _reason;
};
