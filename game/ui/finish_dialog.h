#pragma once
// Shown one second after a level is complete (its rewards already booked): names the completed level,
// offers a rewarded video that doubles the hint reward, and a go button that starts the next level or
// first shows the rate-the-game prompt. A tap on its shroud does nothing.

#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"

class FinishDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(FinishDialog, Vant::Games::Core::BaseViewController, &FinishDialog::_gamePlayDataService,
                &FinishDialog::_gamePlaySettings, &FinishDialog::_rateUsService,
                &FinishDialog::_localeService, &FinishDialog::_adsService, &FinishDialog::_analyticService);

  public:
    static constexpr const char* LEVEL_COMPLETED_KEY = "ids_level_completed";

    // Template fields.
    engine::Weak<engine::SceneObject> reward2XButton;
    engine::Weak<engine::Text> levelNumberText;

    // Bound by the template.
    void OnGoButtonClick();
    void OnReward2xButtonClick();
    void OnShroudClicked() override {}

    std::int32_t CompletedLevelNumber() const { return _levelNumber; }

  protected:
    void OnAppInitialized() override;

  private:
    void OnRateUsDialogClosed(const RateUsDialogClosed&);
    void OnDoubleReward();

    IGamePlayDataService* _gamePlayDataService = nullptr;
    GamePlaySettings* _gamePlaySettings = nullptr;
    Vant::Games::Core::Services::IRateUsService* _rateUsService = nullptr;
    Vant::Games::Core::Services::ILocaleService* _localeService = nullptr;
    Vant::Games::Core::Services::IAdsService* _adsService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;

    std::int32_t _levelNumber = 0;
};
