#pragma once
// The game's start-up, created by the host once every service runs: builds the persistent game container
// and the UI roots, shows the splash screen and the loading logo, asks for privacy consent on a launch
// where it has not been given, starts the ads service, runs the loading bar to its end and loads the game
// scene, whose controller takes over. Each step sends a technical event ("01_StartGameLoader" ...
// "05_Startup"; the controller sends "06_StartGame"). The UI stays locked except while the consent dialog
// waits for the player.

#include <string>

#include "core/di_behaviour.h"
#include "core/i_game_loader.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_locale_service.h"
#include "core/services/contracts/i_scene_loader_service.h"
#include "core/storage/i_player_data_service.h"
#include "core/ui/i_ui_service.h"
#include "engine/base/event.h"
#include "engine/scene/weak.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"

class LoadingLogo;
class ViewsContainer;

class GameLoader : public Vant::Games::Core::DIBehaviour, public Vant::Games::Core::IGameLoader {
    VANT_INJECT(GameLoader, Vant::Games::Core::DIBehaviour, &GameLoader::_uiService,
                &GameLoader::_playerDataService, &GameLoader::_gamePlayDataService,
                &GameLoader::_gamePlaySettings, &GameLoader::_analyticService, &GameLoader::_adsService,
                &GameLoader::_sceneLoaderService, &GameLoader::_localeService);

  public:
    static constexpr const char* GAME_CONTAINER_NAME = "GameContainer";
    static constexpr const char* VIEWS_CONTAINER_NAME = "ViewsContainer";
    static constexpr float LOGO_FADE_DELAY = 2.0f;    // seconds, over the splash screen
    static constexpr float LOGO_FADE_TIME = 0.3f;     // seconds
    static constexpr double AFTER_LOGO_WAIT = 0.33;   // seconds
    static constexpr double BEFORE_SCENE_WAIT = 0.5;  // seconds
    static constexpr int CONSENT_SORTING_ORDER = 10;  // the UI over the logo while consent is asked
    static constexpr int UI_SORTING_ORDER = 1;
    // The music loop, which a browser fetches after the consent (the game screen starts it).
    static constexpr const char* MUSIC_FILE = "Sounds/main_music.ogg";

    // Configuration.
    std::string loadingLogoTemplate;
    std::string splashScreenTemplate;  // may be empty
    std::string viewsContainerTemplate;

    engine::SceneObject* Load() override;

    LoadingLogo* Logo() const { return _loadingLogo.Get(); }

  protected:
    void OnDestroy() override;

  private:
    engine::Routine Preloader();
    engine::Routine Startup();
    void ShowConsent();
    void OnPrivacyDialogClosed(const PrivacyDialogClosed&);
    void OnStartLoading();
    void OnEndLoading();
    void SendStep(const char* step);

    Vant::Games::Core::Services::IUIService* _uiService = nullptr;
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
    IGamePlayDataService* _gamePlayDataService = nullptr;
    GamePlaySettings* _gamePlaySettings = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    Vant::Games::Core::Services::IAdsService* _adsService = nullptr;
    Vant::Games::Core::Services::ISceneLoaderService* _sceneLoaderService = nullptr;
    Vant::Games::Core::Services::ILocaleService* _localeService = nullptr;

    engine::Weak<engine::SceneObject> _gameContainer;
    engine::Weak<LoadingLogo> _loadingLogo;
    engine::Weak<engine::SceneObject> _splashScreen;
    engine::Weak<ViewsContainer> _viewsContainer;
    engine::Subscription _startLoading;
    engine::Subscription _endLoading;
    std::string _firstLevel;  // the items template of the level the game opens with
};
