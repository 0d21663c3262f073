/*
 * Tells the player which level was completed and leads on to the next. The go button sends
 * StartNextLevel at once or leaves it to the closing of the rate prompt; the video sends it when
 * its reward arrives while the dialog still exists. The level number and the finished flag are
 * settled once, at initialisation, before the texts are filled from them.
 */
#include "game/ui/finish_dialog.h"

#include <string>
#include <utility>

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "engine/base/format.h"
#include "game/game_constants.h"
#include "game/ui/rate_us_dialog.h"

using Vant::Games::Core::Action;
using Vant::Games::Core::ShowView;
using Vant::Games::Core::ViewCreationOptions;
using Vant::Games::Core::Services::AnalyticSendType;
using Vant::Games::Core::Services::ParameterMap;
using Vant::Games::Core::Services::Sounds;

void FinishDialog::OnAppInitialized() {
    // The completion has moved the level number on to the next level to play, which need not be the one
    // after: the completed level's number is the one the completion stored.
    const auto& completion = _gamePlayDataService->LastCompletion();
    // The stored completion counts only if it belongs to the current level; one left from another
    // level would give the wrong number.
    if (completion && completion->levelId == _gamePlayDataService->LevelId()) {
        _levelNumber = completion->levelNumber;
        _finishedCatalogue = completion->finishedCatalogue;
    } else {
        // Without a matching completion the number is worked back from the next one: 8 to play
        // means 7 was completed.
        _levelNumber = _gamePlayDataService->LevelNumber() - 1;
    }
    if (auto* text = levelNumberText.Get()) {
        text->SetText(engine::Format(_localeService->GetString(LEVEL_COMPLETED_KEY), _levelNumber));
    }
    if (_finishedCatalogue) {
        for (auto [item, key] : {std::pair{titleText.Get(), ALL_LEVELS_TITLE_KEY},
                                 std::pair{messageText.Get(), ALL_LEVELS_MESSAGE_KEY},
                                 std::pair{goButtonText.Get(), START_AGAIN_KEY}}) {
            if (item != nullptr) {
                item->StringId = key;
                item->Apply();
            }
        }
    }
    Subscribe<RateUsDialogClosed>(
        Action<RateUsDialogClosed>::Bind<&FinishDialog::OnRateUsDialogClosed>(this));
    ParameterMap map{{"pop_up_id", std::string("finish_dialog")},
                     {"show_reason", std::string("level_completed")},
                     {"result", std::string("showed")}};
    _analyticService->CustomEvent("pop_up", map, false, AnalyticSendType::AppMetrica);
    BaseViewController::OnAppInitialized();
}

void FinishDialog::OnRateUsDialogClosed(const RateUsDialogClosed&) {
    Dispatch(StartNextLevel{});
}

void FinishDialog::OnGoButtonClick() {
    _gamePlayDataService->SetOpenTabReason("result_window");
    _audioService->PlaySound(Sounds::Tap, true, true);
    // One branch or the other leads to the next level: with the prompt, the signal waits for
    // OnRateUsDialogClosed.
    if (_rateUsService->CanShowRateUs()) {
        // With its shroud: over the game screen the prompt is modal, so no tap reaches the HUD or the
        // picture.
        Dispatch(ShowView{std::string(RateUsDialog::LEVEL_END_REASON), ViewCreationOptions::None,
                          ViewNames::RateUsDialog});
    } else {
        Dispatch(StartNextLevel{});
    }
    CloseDialog(false);
}

void FinishDialog::OnReward2xButtonClick() {
    _audioService->PlaySound(Sounds::Tap, true, true);
    // The reward may arrive after the dialog has gone; the hints are the player's either way.
    engine::Weak<FinishDialog> self(this);
    // The service pointer and the amount are copied into the closure because nothing can be read
    // through the dialog once it is gone. In that case the hints are added and no level is
    // started.
    IGamePlayDataService* data = _gamePlayDataService;
    const std::int32_t extra = _gamePlaySettings->helpsCountOnFinish;
    _adsService->ShowRewarded("double_hint",
                              Vant::Games::Core::Services::Callback::FromClosure([self, data, extra] {
                                  if (FinishDialog* dialog = self.Get()) {
                                      dialog->OnDoubleReward();
                                      return;
                                  }
                                  data->SetHelpCount(data->HelpCount() + extra);
                              }),
                              false);
}

// The normal reward is already booked, so adding the same amount once more doubles it: 2 booked
// plus 2 here makes 4. The button is hidden first so that it cannot be tapped for another video.
void FinishDialog::OnDoubleReward() {
    if (auto* button = reward2XButton.Get()) {
        button->SetActive(false);
    }
    _gamePlayDataService->SetHelpCount(_gamePlayDataService->HelpCount() +
                                       _gamePlaySettings->helpsCountOnFinish);
    Dispatch(StartNextLevel{});
    CloseDialog(false);
}
