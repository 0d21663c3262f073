#pragma once
// Shown one second after a level is complete (its rewards already booked): names the completed level,
// offers a rewarded video that doubles the hint reward, and a go button that starts the next level or
// first shows the rate-the-game prompt. A tap on its shroud does nothing. The completion that leaves no
// level unfinished says so: every picture is done, the go button starts again from the first.

#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/services/locale/localized_item.h"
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
    static constexpr const char* ALL_LEVELS_TITLE_KEY = "ids_finish_all_levels_title";
    static constexpr const char* ALL_LEVELS_MESSAGE_KEY = "ids_finish_all_levels";
    static constexpr const char* START_AGAIN_KEY = "ids_finish_go_first";

    // Template fields.
    engine::Weak<engine::SceneObject> reward2XButton;
    engine::Weak<engine::Text> levelNumberText;
    // Localised texts that change when the catalogue is done.
    engine::Weak<Vant::Games::Core::Services::LocalizedItem> titleText;
    engine::Weak<Vant::Games::Core::Services::LocalizedItem> messageText;
    engine::Weak<Vant::Games::Core::Services::LocalizedItem> goButtonText;

    // Bound by the template.
    void OnGoButtonClick();
    void OnReward2xButtonClick();
    void OnShroudClicked() override {}

    std::int32_t CompletedLevelNumber() const { return _levelNumber; }
    // This completion left no level unfinished.
    bool FinishedCatalogue() const { return _finishedCatalogue; }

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
    bool _finishedCatalogue = false;
};
