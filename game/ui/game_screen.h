#pragma once
// The HUD over the level picture: the level caption, the found/total counter, the hint button (its count,
// or a video icon when no hint is left), a back button and a settings button that slides in the sound,
// music and vibration switches. It also keeps the level's clock: one second a second into the level record,
// saved every ten seconds and when the screen closes. A new one opens at every level start.

#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/storage/i_player_data_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"
#include "game/level_progress_data.h"

class GameScreen : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(GameScreen, Vant::Games::Core::BaseViewController, &GameScreen::_gamePlayDataService,
                &GameScreen::_playerDataService, &GameScreen::_localeService,
                &GameScreen::_gameOptionsDataService, &GameScreen::_analyticService,
                &GameScreen::_adsService);

  public:
    static constexpr const char* LEVEL_NUMBER_KEY = "ids_level_number";
    static constexpr const char* COUNTER_FORMAT = "<color=#B791B7>{0}</color>/{1}";
    static constexpr float PANEL_SLIDE_TIME = 0.66f;  // seconds
    static constexpr float PANEL_OPEN_Y = 0;
    static constexpr float PANEL_CLOSED_Y = 406;
    static constexpr float HELP_HIDDEN_X = 116;
    static constexpr float HELP_SHOWN_X = -200;
    static constexpr int SAVE_EVERY = 10;  // seconds of the level clock

    // Template fields.
    engine::Weak<engine::SceneObject> content;
    engine::Weak<engine::UIRect> helpButton;
    engine::Weak<engine::SceneObject> helpVideoIcon;
    engine::Weak<engine::Text> helpCountText;
    engine::Weak<engine::SceneObject> helpCountIcon;
    engine::Weak<engine::Text> levelNumberText;
    engine::Weak<engine::Text> levelProgressText;
    engine::Weak<engine::UIRect> settingsPanel;
    engine::Weak<engine::SceneObject> blockingShroud;
    engine::Weak<engine::Toggle> soundToggle;
    engine::Weak<engine::Toggle> musicToggle;
    engine::Weak<engine::Toggle> vibrationToggle;

    // Bound by the template.
    void OnBackButtonClick();
    void OnHelpButtonClick();
    void OnSettingsButtonClick();
    void OnSoundToggleChanged(bool value);
    void OnMusicToggleChanged(bool value);
    void OnVibrationToggleChanged(bool value);

    bool IsSettings() const { return _isSettings; }
    bool IsInitialized() const { return _isInitialized; }

  protected:
    // Replaces the base dialog initialisation.
    void OnAppInitialized() override;
    void onClosedInternal() override;

  private:
    engine::Routine LevelClock();
    void RedrawHelpButton();
    void RedrawCounter();
    void PlacePanel();
    void OnUpdateLevelProgress(const UpdateLevelProgress&);
    void OnHelpCountChanged(const HelpCountChanged&);
    void OnHideHelpButton(const GameScreenHideHelpButton&);
    void OnShowHelpButton(const GameScreenShowHelpButton&);
    void OnHideUI(const GameScreenHideUI&);
    void OnShowUI(const GameScreenShowUI&);
    void SendSettingsEvent(const char* action);

    IGamePlayDataService* _gamePlayDataService = nullptr;
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
    Vant::Games::Core::Services::ILocaleService* _localeService = nullptr;
    Vant::Games::Core::Services::IGameOptionsDataService* _gameOptionsDataService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    Vant::Games::Core::Services::IAdsService* _adsService = nullptr;

    LevelProgressData _levelProgressData;
    bool _isInitialized = false;
    bool _isSettings = false;
};
