#pragma once
// Where the menus lead, in the game scene: the game screen's back button opens the lobby, a level picked
// in the lobby starts that level, the lobby's settings button opens the settings dialog, the
// not-enough-stars dialog's play button goes back to the lobby, and a rewarded video refused while the
// device is offline brings up the no-internet dialog (once; a second refusal while it is open adds none).

#include "core/di_behaviour.h"
#include "core/services/contracts/i_ads_service.h"
#include "core/services/contracts/i_internet_status_service.h"
#include "core/ui/i_ui_service.h"
#include "engine/base/event.h"
#include "engine/scene/weak.h"
#include "game/game_controller.h"
#include "game/game_play_settings.h"
#include "game/game_signals.h"
#include "game/i_game_play_data_service.h"

class MenuFlow : public Vant::Games::Core::DIBehaviour {
    VANT_INJECT(MenuFlow, Vant::Games::Core::DIBehaviour, &MenuFlow::_gamePlayDataService,
                &MenuFlow::_gamePlaySettings, &MenuFlow::_adsService, &MenuFlow::_internetStatusService,
                &MenuFlow::_uiService);

  public:
    engine::Weak<GameController> controller;

    // The level number that plays `levelId` in the player's current round through the catalogue, so the
    // count of rounds is kept; 0 when no level has that id.
    static std::int32_t LevelNumberFor(std::int32_t levelId, std::int32_t currentNumber,
                                       const GamePlaySettings& settings);

  protected:
    void OnAppInitialized() override;
    void OnDestroy() override;

  private:
    void OnBackToMenu(const GameScreenBackToMenu&);
    void OnLevelStart(const LevelListLevelStart& signal);
    void OnOpenSettings(const OpenSettingsDialog& signal);
    void OnShowLobby(const LobbyScreenShowRegular&);
    void OnAdNotReady();

    IGamePlayDataService* _gamePlayDataService = nullptr;
    GamePlaySettings* _gamePlaySettings = nullptr;
    Vant::Games::Core::Services::IAdsService* _adsService = nullptr;
    Vant::Games::Core::Services::IInternetStatusService* _internetStatusService = nullptr;
    Vant::Games::Core::Services::IUIService* _uiService = nullptr;
    // The ads service lives as long as the host; the subscription leaves it alone once it is gone.
    engine::Subscription _adNotReady;
};
