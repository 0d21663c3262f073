/*
 * Turns the menus' signals into game states, level starts and dialogs. OnAppInitialized connects
 * the handlers; after that a picked level is converted to a level number, stored and started
 * through the controller, while the settings and no-internet cases only dispatch ShowView.
 */
#include "game/ui/menu_flow.h"

#include "core/ui/ui_signals.h"
#include "engine/base/log.h"
#include "game/game_state.h"
#include "game/ui/menu_templates.h"

using Vant::Games::Core::Action;
using Vant::Games::Core::ShowView;
using Vant::Games::Core::ViewCreationOptions;

// Level numbers start at 1 and go on counting through the rounds. With 10 levels and a current
// number of 23, 22 are played and the round starts after 20, so the level at index 4 gets 25. A
// current number below 1 counts as 1. Empty entries never match but keep their place in the count,
// and with no levels the loop is skipped, so the remainder by zero is not reached.
std::int32_t MenuFlow::LevelNumberFor(std::int32_t levelId, std::int32_t currentNumber,
                                      const GamePlaySettings& settings) {
    const auto count = static_cast<std::int32_t>(settings.levelsAll.size());
    for (std::int32_t i = 0; i < count; ++i) {
        if (settings.levelsAll[static_cast<std::size_t>(i)] &&
            settings.levelsAll[static_cast<std::size_t>(i)]->id == levelId) {
            std::int32_t played = std::max(currentNumber, 1) - 1;
            return played - played % count + i + 1;
        }
    }
    return 0;
}

void MenuFlow::OnAppInitialized() {
    Subscribe<GameScreenBackToMenu>(Action<GameScreenBackToMenu>::Bind<&MenuFlow::OnBackToMenu>(this));
    Subscribe<LevelListLevelStart>(Action<LevelListLevelStart>::Bind<&MenuFlow::OnLevelStart>(this));
    Subscribe<OpenSettingsDialog>(Action<OpenSettingsDialog>::Bind<&MenuFlow::OnOpenSettings>(this));
    Subscribe<LobbyScreenShowRegular>(Action<LobbyScreenShowRegular>::Bind<&MenuFlow::OnShowLobby>(this));
    // This event belongs to the ads service and is not a dispatched signal, so its connection is
    // kept in a member and reset in OnDestroy, before the base class is torn down.
    if (_adsService != nullptr) {
        _adNotReady = _adsService->OnAdNotReady().Connect(
            engine::Delegate<void()>::Bind<&MenuFlow::OnAdNotReady>(this));
    }
}

void MenuFlow::OnDestroy() {
    _adNotReady.Reset();
    DIBehaviour::OnDestroy();
}

void MenuFlow::OnBackToMenu(const GameScreenBackToMenu&) {
    if (GameController* c = controller.Get()) {
        c->SetGameState(GameStateEnum::Lobby);
    }
}

void MenuFlow::OnShowLobby(const LobbyScreenShowRegular&) {
    OnBackToMenu({});
}

void MenuFlow::OnLevelStart(const LevelListLevelStart& signal) {
    GameController* c = controller.Get();
    if (c == nullptr || _gamePlaySettings == nullptr || _gamePlayDataService == nullptr) {
        return;
    }
    std::int32_t number =
        LevelNumberFor(signal.LevelId, _gamePlayDataService->LevelNumber(), *_gamePlaySettings);
    if (number == 0) {
        engine::Log::Error("MenuFlow: no level has id " + std::to_string(signal.LevelId));
        return;
    }
    // StartLevel takes no level, so the number has to be stored before the call.
    _gamePlayDataService->SetLevelNumber(number);
    c->StartLevel();
}

void MenuFlow::OnOpenSettings(const OpenSettingsDialog& signal) {
    Dispatch(ShowView{signal.Reason, ViewCreationOptions::None, MenuViewNames::SettingsDialog});
}

// Without an internet status service the device is taken to be online, and no dialog is shown.
void MenuFlow::OnAdNotReady() {
    if (_internetStatusService == nullptr || _internetStatusService->IsConnectedToInternet()) {
        return;  // not for lack of connection: the video just is not loaded yet
    }
    if (_uiService != nullptr &&
        _uiService->GetOpenedDialogByViewName(MenuViewNames::NoInternetDialog) != nullptr) {
        return;
    }
    Dispatch(ShowView{{}, ViewCreationOptions::None, MenuViewNames::NoInternetDialog});
}
