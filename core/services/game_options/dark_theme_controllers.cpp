#include "core/services/game_options/dark_theme_controllers.h"

namespace Vant::Games::Core::Services {

void DarkThemeController::OnAppInitialized() {
    if (_gameOptionsDataService != nullptr) {
        _darkModeChanged = _gameOptionsDataService->OnDarkModeChanged().Connect(
            engine::Event<bool>::Handler::Bind<&DarkThemeController::OnDarkModeChanged>(this));
    }
    ApplyTheme();
    DIBehaviour::OnAppInitialized();
}

void DarkThemeController::OnDestroy() {
    _darkModeChanged.Reset();
    DIBehaviour::OnDestroy();
}

void DarkThemeController::ApplyTheme() {
    // A live subscription means a live service: the event is the service's own.
    if (_darkModeChanged.Connected()) {
        Apply(_gameOptionsDataService->DarkMode());
    }
}

}  // namespace Vant::Games::Core::Services
