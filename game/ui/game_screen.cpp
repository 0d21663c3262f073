/*
 * Runs the screen over a level: the find counter, the help button, the settings panel and the
 * level's clock. The data service holds the hints and the progress; signals make the screen read
 * them again and redraw. OnAppInitialized has to run first, since it subscribes, fills the widgets
 * and starts the clock, and the toggle handlers do nothing until it has set its flag. Progress is
 * stored as the clock runs and again on closing.
 */
#include "game/ui/game_screen.h"

#include <string>

#include "core/services/contracts/shared_types.h"
#include "engine/base/format.h"
#include "engine/tween/tween.h"
#include "engine/ui/opacity_group.h"

using engine::Format;
using Vant::Games::Core::Action;
using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::ParameterMap;
using Vant::Games::Core::Services::Sounds;

namespace {
// Slides a rectangle's anchored position on one axis.
void SlideAnchored(engine::UIRect* rect, bool xAxis, float to, float seconds, engine::Ease ease) {
    if (rect == nullptr) {
        return;
    }
    // A slide still running would go on writing the same position and fight the new one.
    engine::Tween::KillAll(rect);
    engine::Tween::To(
        rect, [rect, xAxis] { return xAxis ? rect->AnchoredPosition().x : rect->AnchoredPosition().y; },
        [rect, xAxis](float v) {
            // The whole position is read afresh at each step so the other axis keeps its value.
            engine::Vector2 p = rect->AnchoredPosition();
            (xAxis ? p.x : p.y) = v;
            rect->SetAnchoredPosition(p);
        },
        to, seconds)
        .SetEase(ease);
}
}  // namespace

void GameScreen::OnAppInitialized() {
    Subscribe<UpdateLevelProgress>(
        Action<UpdateLevelProgress>::Bind<&GameScreen::OnUpdateLevelProgress>(this));
    Subscribe<HelpCountChanged>(Action<HelpCountChanged>::Bind<&GameScreen::OnHelpCountChanged>(this));
    Subscribe<GameScreenHideHelpButton>(
        Action<GameScreenHideHelpButton>::Bind<&GameScreen::OnHideHelpButton>(this));
    Subscribe<GameScreenShowHelpButton>(
        Action<GameScreenShowHelpButton>::Bind<&GameScreen::OnShowHelpButton>(this));
    Subscribe<GameScreenHideUI>(Action<GameScreenHideUI>::Bind<&GameScreen::OnHideUI>(this));
    Subscribe<GameScreenShowUI>(Action<GameScreenShowUI>::Bind<&GameScreen::OnShowUI>(this));

    RedrawHelpButton();
    // RedrawCounter formats this copy, so it has to be filled first.
    _levelProgressData = _gamePlayDataService->CurrentLevelProgress();
    RedrawCounter();
    StartRoutine(LevelClock());
    if (auto* text = levelNumberText.Get()) {
        const LevelConfig* config = _gamePlayDataService->CurrentLevelConfig();
        text->SetText(
            Format(_localeService->GetString(LEVEL_NUMBER_KEY), config != nullptr ? config->id : 0));
    }
    if (auto* t = soundToggle.Get()) {
        t->SetIsOn(_gameOptionsDataService->Sound());
    }
    if (auto* t = musicToggle.Get()) {
        t->SetIsOn(_gameOptionsDataService->Music());
    }
    if (auto* t = vibrationToggle.Get()) {
        t->SetIsOn(_gameOptionsDataService->Vibration());
    }
    // Set after the toggles: a change callback from SetIsOn above meets the guard in its handler
    // and neither plays a sound nor sends an event.
    _isInitialized = true;
    _isSettings = false;
    PlacePanel();
}

void GameScreen::onClosedInternal() {
    // Logged when refused; the data service stores it again with its next save or a pause.
    static_cast<void>(_gamePlayDataService->SaveCurrentLevelProgress());
    BaseViewController::onClosedInternal();
}

engine::Routine GameScreen::LevelClock() {
    // The first wait comes before the first count, so a second is added only once it has passed.
    co_await engine::Seconds(1);
    for (;;) {
        _gamePlayDataService->AddCurrentLevelTime(1);
        // The level's total time is tested, not the time since the screen opened: were SAVE_EVERY
        // 10, a level resumed at 17 seconds would be stored at 20, after three ticks.
        if (_gamePlayDataService->CurrentLevelProgress().time % SAVE_EVERY == 0) {
            static_cast<void>(_gamePlayDataService->SaveCurrentLevelProgress());  // as above
        }
        co_await engine::Seconds(1);
    }
}

void GameScreen::RedrawHelpButton() {
    const bool none = _gamePlayDataService->HelpCount() <= 0;
    if (auto* video = helpVideoIcon.Get()) {
        video->SetActive(none);
    }
    if (auto* count = helpCountIcon.Get()) {
        count->SetActive(!none);
    }
    // At zero the number keeps its last text, as the count icon is hidden then.
    if (!none) {
        if (auto* text = helpCountText.Get()) {
            text->SetText(std::to_string(_gamePlayDataService->HelpCount()));
        }
    }
}

void GameScreen::RedrawCounter() {
    if (auto* text = levelProgressText.Get()) {
        text->SetText(Format(COUNTER_FORMAT, _levelProgressData.founded, _levelProgressData.itemsCount));
    }
}

void GameScreen::OnUpdateLevelProgress(const UpdateLevelProgress&) {
    // A find was stored (RecordFind); the counter shows the stored record.
    _levelProgressData = _gamePlayDataService->CurrentLevelProgress();
    RedrawCounter();
}

void GameScreen::OnHelpCountChanged(const HelpCountChanged&) {
    RedrawHelpButton();
}

void GameScreen::OnHelpButtonClick() {
    // With no hint left the tap asks for a video, whose reward takes the count from 0 to 1. That
    // does not use the hint; another tap spends it.
    if (_gamePlayDataService->HelpCount() <= 0) {
        // The reward may come after this screen has closed (a new level started meanwhile): it is the
        // player's either way, so it goes straight to the data service.
        IGamePlayDataService* data = _gamePlayDataService;
        _adsService->ShowRewarded("hint_in_game", Vant::Games::Core::Services::Callback::FromClosure([data] {
                                      data->SetHelpCount(data->HelpCount() + 1);
                                  }),
                                  false);
        return;
    }
    _audioService->PlaySound(Sounds::Tap, true, true);
    // Taken off before the signal goes out, so a handler of GameScreenUseHelp already sees the
    // lower count. Redrawing is left to OnHelpCountChanged.
    _gamePlayDataService->SetHelpCount(_gamePlayDataService->HelpCount() - 1);
    Dispatch(GameScreenUseHelp{});
}

void GameScreen::OnBackButtonClick() {
    _audioService->PlaySound(Sounds::Tap, true, true);
    _gamePlayDataService->SetOpenTabReason("change_tab");
    Dispatch(GameScreenBackToMenu{});
}

void GameScreen::OnSettingsButtonClick() {
    _audioService->PlaySound(Sounds::Tap, true, true);
    _isSettings = !_isSettings;
    PlacePanel();
}

void GameScreen::PlacePanel() {
    if (_isSettings) {
        SlideAnchored(settingsPanel.Get(), false, PANEL_OPEN_Y, PANEL_SLIDE_TIME, engine::Ease::OutBounce);
    } else {
        SlideAnchored(settingsPanel.Get(), false, PANEL_CLOSED_Y, PANEL_SLIDE_TIME, engine::Ease::InBounce);
    }
    // The shroud follows the flag, not the slide: it is up as soon as the panel starts to open and
    // gone as soon as it starts to close.
    if (auto* shroud = blockingShroud.Get()) {
        shroud->SetActive(_isSettings);
    }
    // A closing panel still covers the top row for its slide; the buttons there must answer at once.
    if (auto* rect = settingsPanel.Get()) {
        if (auto* group = rect->Object().GetComponent<engine::OpacityGroup>()) {
            group->SetBlocksInput(_isSettings);
            group->SetInteractable(_isSettings);
        }
    }
}

void GameScreen::SendSettingsEvent(const char* action) {
    ParameterMap map{{"action", std::string(action)}};
    _analyticService->CustomEvent("settings", map, false, AnalyticSendType::AppMetrica);
}

void GameScreen::OnSoundToggleChanged(bool value) {
    if (!_isInitialized) {
        return;
    }
    // The audio service is told before the tap sound is requested, so that request is made under
    // the new setting.
    _audioService->SetIsSoundEnabled(value);
    _gameOptionsDataService->SetSound(value);
    _audioService->PlaySound(Sounds::TapSwitcher, true, true);
    SendSettingsEvent(value ? "sound_on" : "sound_off");
}

void GameScreen::OnMusicToggleChanged(bool value) {
    if (!_isInitialized) {
        return;
    }
    _audioService->SetIsMusicEnabled(value);
    _gameOptionsDataService->SetMusic(value);
    _audioService->PlaySound(Sounds::TapSwitcher, true, true);
    SendSettingsEvent(value ? "music_on" : "music_off");
}

void GameScreen::OnVibrationToggleChanged(bool value) {
    if (!_isInitialized) {
        return;
    }
    _audioService->PlaySound(Sounds::TapSwitcher, true, true);
    SendSettingsEvent(value ? "vibration_on" : "vibration_off");
    // Unlike sound and music, vibration is only stored as an option here; no other service is told
    // of the change.
    _gameOptionsDataService->SetVibration(value);
}

void GameScreen::OnHideHelpButton(const GameScreenHideHelpButton&) {
    if (auto* rect = helpButton.Get()) {
        // Hiding is immediate. A slide in progress is stopped first, or it would move the button
        // away from the hidden place where the next OnShowHelpButton expects to start.
        engine::Tween::KillAll(rect);
        rect->Object().SetActive(false);
        rect->SetAnchoredPosition({HELP_HIDDEN_X, rect->AnchoredPosition().y});
    }
}

void GameScreen::OnShowHelpButton(const GameScreenShowHelpButton&) {
    if (auto* rect = helpButton.Get()) {
        rect->Object().SetActive(true);
        SlideAnchored(rect, true, HELP_SHOWN_X, PANEL_SLIDE_TIME, engine::Ease::OutQuad);
    }
}

void GameScreen::OnHideUI(const GameScreenHideUI&) {
    if (auto* c = content.Get()) {
        // Only the content object is switched: whether the settings panel is open stays as it was
        // for OnShowUI.
        c->SetActive(false);
    }
}

void GameScreen::OnShowUI(const GameScreenShowUI&) {
    if (auto* c = content.Get()) {
        c->SetActive(true);
    }
}
