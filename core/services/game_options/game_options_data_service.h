#pragma once
// The four player options (sound, music, vibration, dark mode), kept as one JSON text under
// "game_options" and forced to storage after every save. Setting an option stores it, raises its event
// with the new value and saves, even when the value did not change.
//
// A stored text that cannot be read (not JSON, not an object, a field that is not a boolean) is replaced:
// the defaults of GameOptionsDataSettings are used and saved, with a warning naming the fault.

#include <optional>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/services/game_options/game_options.h"
#include "core/services/game_options/game_options_data_settings.h"
#include "core/storage/i_player_prefs_service.h"

namespace Vant::Games::Core::Services {

class GameOptionsDataService : public Service, public IGameOptionsDataService {
  public:
    VANT_INJECTION_ALIAS(IGameOptionsDataService);
    VANT_INJECT(GameOptionsDataService, Service, &GameOptionsDataService::_playerPrefsService,
                &GameOptionsDataService::_settings);

    static constexpr const char* GAME_OPTIONS_KEY = "game_options";

    void Run() override;

    bool Sound() const override { return GameOptionsObject().Sound; }
    void SetSound(bool value) override;
    bool Music() const override { return GameOptionsObject().Music; }
    void SetMusic(bool value) override;
    bool Vibration() const override { return GameOptionsObject().Vibration; }
    void SetVibration(bool value) override;
    bool DarkMode() const override { return GameOptionsObject().DarkMode; }
    void SetDarkMode(bool value) override;

    engine::Event<bool>& OnSoundChanged() override { return _onSoundChanged; }
    engine::Event<bool>& OnMusicChanged() override { return _onMusicChanged; }
    engine::Event<bool>& OnVibrationChanged() override { return _onVibrationChanged; }
    engine::Event<bool>& OnDarkModeChanged() override { return _onDarkModeChanged; }

    void InitializeOptions() override;

  private:
    // Created from the settings defaults on first use.
    GameOptions& GameOptionsObject() const;
    GameOptions Defaults() const;
    void Load();
    void Save();
    void SetOption(bool GameOptions::*field, engine::Event<bool>& changed, bool value);

    IPlayerPrefsService* _playerPrefsService = nullptr;
    Settings::GameOptionsDataSettings* _settings = nullptr;
    mutable std::optional<GameOptions> _gameOptions;
    engine::Event<bool> _onSoundChanged;
    engine::Event<bool> _onMusicChanged;
    engine::Event<bool> _onVibrationChanged;
    engine::Event<bool> _onDarkModeChanged;
};

}  // namespace Vant::Games::Core::Services
