/*
 * Fills the switches from the stored options and turns each later change into its effects. The
 * handlers subscribed in OnCreate stay subscribed while InitWithData sets the switches, so
 * _isInited holds them back until the stored values are in place. From then on a change plays a
 * sound, sends an analytics action and is passed to the service that keeps the option. The buttons
 * play and report in the same way before they close the dialog, ask for another view or open a
 * page. A missing service only skips its own step.
 */
#include "game/ui/settings_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "engine/base/log.h"
#include "game/ui/found_marks_option.h"

using Vant::Games::Core::ShowView;
using Vant::Games::Core::ViewCreationOptions;
using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::ParameterMap;
using Vant::Games::Core::Services::Sounds;

namespace {
using Handler = engine::Delegate<void(bool)>;

// The dialog stays open either way; a page that does not open is said in the log.
void OpenLink(const std::string& url, const char* what) {
    if (!LinksSettings::OpenPage(url, what)) {
        engine::Log::Warning(std::string("SettingsDialog: the ") + what + " page did not open");
    }
}

// A switch that is not there is skipped, here and in Put, so a view may leave one out.
void Wire(const engine::Weak<engine::Toggle>& toggle, const Handler& handler) {
    if (engine::Toggle* t = toggle.Get()) {
        t->OnValueChanged().Subscribe(handler);
    }
}

void Put(const engine::Weak<engine::Toggle>& toggle, bool value) {
    if (engine::Toggle* t = toggle.Get()) {
        t->SetIsOn(value);
    }
}
}  // namespace

void SettingsDialog::OnCreate() {
    BaseViewController::OnCreate();
    Wire(soundToggle, Handler::Bind<&SettingsDialog::OnSoundToggleChanged>(this));
    Wire(musicToggle, Handler::Bind<&SettingsDialog::OnMusicToggleChanged>(this));
    Wire(vibrationToggle, Handler::Bind<&SettingsDialog::OnVibrationToggleChanged>(this));
    Wire(darkModeToggle, Handler::Bind<&SettingsDialog::OnDarkModeToggleChanged>(this));
    Wire(foundMarksToggle, Handler::Bind<&SettingsDialog::OnFoundMarksToggleChanged>(this));
}

void SettingsDialog::InitWithData(const std::any&) {
    // Cleared on every call, so that filling the switches again is not taken for the player's
    // taps. Without it, a change raised by Put could play a sound, send an action and write the
    // option back.
    _isInited = false;
    if (_gameOptionsDataService != nullptr) {
        Put(soundToggle, _gameOptionsDataService->Sound());
        Put(musicToggle, _gameOptionsDataService->Music());
        Put(vibrationToggle, _gameOptionsDataService->Vibration());
        // The switch shows the stored option too, so a player in dark mode sees it on.
        Put(darkModeToggle, _gameOptionsDataService->DarkMode());
    }
    // This option lives in the player prefs, not with the other four, so it is loaded even when
    // the options service is missing.
    if (_playerPrefsService != nullptr) {
        Put(foundMarksToggle, FoundMarksOption::Get(*_playerPrefsService));
    }
    _isInited = true;
}

void SettingsDialog::Play(const char* sound) {
    if (_audioService != nullptr) {
        _audioService->PlaySound(sound, true, true);
    }
}

// Everything goes out under the one event name; only the action tells the controls apart.
void SettingsDialog::Send(const std::string& action) {
    if (_analyticService == nullptr) {
        return;
    }
    ParameterMap params;
    params.Set("action", action);
    _analyticService->CustomEvent(EVENT, params, false, AnalyticSendType::AppMetrica);
}

void SettingsDialog::OnBackButtonClick() {
    Play(Sounds::Tap);
    Send("close");
    CloseDialog(false);
}

void SettingsDialog::OnSoundToggleChanged(bool value) {
    if (!_isInited) {
        return;
    }
    // The audio service is switched before the tap sound is requested, so that request already
    // falls under the new setting.
    if (_audioService != nullptr) {
        _audioService->SetIsSoundEnabled(value);
    }
    if (_gameOptionsDataService != nullptr) {
        _gameOptionsDataService->SetSound(value);
    }
    Play(Sounds::TapSwitcher);
    Send(value ? "sound_on" : "sound_off");
}

void SettingsDialog::OnMusicToggleChanged(bool value) {
    if (!_isInited) {
        return;
    }
    if (_audioService != nullptr) {
        _audioService->SetIsMusicEnabled(value);
    }
    if (_gameOptionsDataService != nullptr) {
        _gameOptionsDataService->SetMusic(value);
    }
    Play(Sounds::TapSwitcher);
    Send(value ? "music_on" : "music_off");
}

void SettingsDialog::OnVibrationToggleChanged(bool value) {
    if (!_isInited) {
        return;
    }
    Play(Sounds::TapSwitcher);
    Send(value ? "vibration_on" : "vibration_off");
    // Unlike sound and music, no other service is switched here: this setter is the only call that
    // carries the new value.
    if (_gameOptionsDataService != nullptr) {
        _gameOptionsDataService->SetVibration(value);
    }
}

void SettingsDialog::OnDarkModeToggleChanged(bool value) {
    if (!_isInited) {
        return;
    }
    Play(Sounds::TapSwitcher);
    Send(value ? "dark_mode_on" : "dark_mode_off");
    if (_gameOptionsDataService != nullptr) {
        _gameOptionsDataService->SetDarkMode(value);
    }
}

void SettingsDialog::OnFoundMarksToggleChanged(bool value) {
    if (!_isInited) {
        return;
    }
    Play(Sounds::TapSwitcher);
    Send(value ? "found_marks_on" : "found_marks_off");
    // Stored before the signal goes out, so a listener that reads the option finds the new value.
    // The signal carries the value as well and is sent even without a prefs service.
    if (_playerPrefsService != nullptr) {
        FoundMarksOption::Set(*_playerPrefsService, value);
    }
    Dispatch(FoundMarksChanged{value});
}

void SettingsDialog::OnRateUsButtonClick() {
    Play(Sounds::Tap);
    Send("rate_us");
    // The text is the prompt's show reason. As it differs from RateUsDialog::LEVEL_END_REASON, a
    // tap on the shroud can close the prompt. This dialog is not closed here.
    Dispatch(ShowView{std::string("settings"), ViewCreationOptions::None, "RateUsDialog"});
}

void SettingsDialog::OnConnectToGpButtonClick() {
    Play(Sounds::Tap);
    Send("connect_to_gp");
}

void SettingsDialog::OnPolicyButtonClick() {
    Play(Sounds::Tap);
    Send("policy");
    // Without the links settings the tap still plays its sound and is reported, but no page opens.
    if (_linksSettings != nullptr) {
        OpenLink(_linksSettings->privacyPolicyURL, "privacy policy");
    }
}

void SettingsDialog::OnTermsButtonClick() {
    Play(Sounds::Tap);
    Send("terms");
    if (_linksSettings != nullptr) {
        OpenLink(_linksSettings->termsOfUseURL, "terms of use");
    }
}
