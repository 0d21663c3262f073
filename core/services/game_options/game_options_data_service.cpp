/*
 * Keeps the player's options as one in-memory record backed by a single entry in the preferences
 * store. Running the service loads that entry, or writes the defaults when there is none. Each
 * setter then goes through one path that changes the record, tells listeners and stores the whole
 * record again.
 */
#include "core/services/game_options/game_options_data_service.h"

namespace Vant::Games::Core::Services {

GameOptions GameOptionsDataService::Defaults() const {
    Settings::GameOptionsDataSettings fallback;
    const Settings::GameOptionsDataSettings& s = _settings ? *_settings : fallback;
    return GameOptions{s.DefaultSound, s.DefaultMusic, s.DefaultVibration, s.DefaultDarkMode};
}

// Fills the record on first use, even from a const getter, so reading an option before Load yields
// the defaults instead of dereferencing an empty optional.
GameOptions& GameOptionsDataService::GameOptionsObject() const {
    if (!_gameOptions) {
        _gameOptions = Defaults();
    }
    return *_gameOptions;
}

void GameOptionsDataService::Run() {
    Service::Run();
    Load();
}

void GameOptionsDataService::Load() {
    if (!_playerPrefsService->HasKey(GAME_OPTIONS_KEY)) {
        Save();
        return;
    }
    const std::string text = _playerPrefsService->GetString(GAME_OPTIONS_KEY, "");
    std::string error;
    if (auto stored = GameOptions::FromJson(text, &error)) {
        // The stored record replaces all four fields together; the configured defaults are not
        // merged into it.
        _gameOptions = *stored;
        return;
    }
    // Outside input: a damaged entry must not stop the game. The defaults replace it for good.
    LogWarning("Stored \"{0}\" is unreadable ({1}); the default options are used and saved", GAME_OPTIONS_KEY,
               error);
    _gameOptions = Defaults();
    Save();
}

void GameOptionsDataService::Save() {
    // A refused write is logged by the store; the options stay in effect for this run.
    if (_playerPrefsService->SetString(GAME_OPTIONS_KEY, GameOptionsObject().ToJson())) {
        static_cast<void>(_playerPrefsService->Save());
    }
}

// The field is written before the event is raised because listeners such as DarkThemeController
// read the option back from the service. An unchanged value still raises and saves, which
// InitializeOptions relies on.
void GameOptionsDataService::SetOption(bool GameOptions::*field, engine::Event<bool>& changed, bool value) {
    GameOptionsObject().*field = value;
    changed.Raise(GameOptionsObject().*field);
    Save();
}

void GameOptionsDataService::SetSound(bool value) {
    SetOption(&GameOptions::Sound, _onSoundChanged, value);
}
void GameOptionsDataService::SetMusic(bool value) {
    SetOption(&GameOptions::Music, _onMusicChanged, value);
}
void GameOptionsDataService::SetVibration(bool value) {
    SetOption(&GameOptions::Vibration, _onVibrationChanged, value);
}
void GameOptionsDataService::SetDarkMode(bool value) {
    SetOption(&GameOptions::DarkMode, _onDarkModeChanged, value);
}

void GameOptionsDataService::InitializeOptions() {
    SetSound(Sound());
    SetMusic(Music());
    SetVibration(Vibration());
    SetDarkMode(DarkMode());
}

}  // namespace Vant::Games::Core::Services
