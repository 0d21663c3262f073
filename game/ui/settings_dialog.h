#pragma once
// The player-options dialog (view "SettingsDialog"): switches for sound, music, vibration, dark mode and
// the found-cat check marks, which take effect at once and are stored, and buttons for closing, rating
// the game, the privacy policy, the terms of use and a store account. Every control plays a sound and
// sends the analytics event "settings" with its "action". Opening it changes nothing.

#include <string>

#include "core/services/contracts/i_analytic_service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/storage/i_player_prefs_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/weak.h"
#include "engine/ui/toggle.h"
#include "game/ui/links_settings.h"

class SettingsDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(SettingsDialog, Vant::Games::Core::BaseViewController,
                &SettingsDialog::_gameOptionsDataService, &SettingsDialog::_analyticService,
                &SettingsDialog::_playerPrefsService, &SettingsDialog::_linksSettings);

  public:
    static constexpr const char* EVENT = "settings";

    engine::Weak<engine::Toggle> soundToggle;
    engine::Weak<engine::Toggle> musicToggle;
    engine::Weak<engine::Toggle> vibrationToggle;
    engine::Weak<engine::Toggle> darkModeToggle;
    engine::Weak<engine::Toggle> foundMarksToggle;

    void InitWithData(const std::any& data) override;

    void OnBackButtonClick();
    void OnSoundToggleChanged(bool value);
    void OnMusicToggleChanged(bool value);
    void OnVibrationToggleChanged(bool value);
    void OnDarkModeToggleChanged(bool value);
    void OnFoundMarksToggleChanged(bool value);
    void OnRateUsButtonClick();
    void OnConnectToGpButtonClick();
    void OnPolicyButtonClick();
    void OnTermsButtonClick();

    bool IsInited() const { return _isInited; }

  protected:
    void OnCreate() override;

  private:
    void Send(const std::string& action);
    void Play(const char* sound);

    Vant::Games::Core::Services::IGameOptionsDataService* _gameOptionsDataService = nullptr;
    Vant::Games::Core::Services::IAnalyticService* _analyticService = nullptr;
    Vant::Games::Core::Services::IPlayerPrefsService* _playerPrefsService = nullptr;
    LinksSettings* _linksSettings = nullptr;
    bool _isInited = false;
};
