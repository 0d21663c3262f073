/*
 * Fills the get button's label when the dialog is initialised and answers taps on its buttons.
 * Each tap handler plays a sound if there is an audio service. The play handler also dispatches
 * LobbyScreenShowRegular before it closes the dialog.
 */
#include "game/ui/not_enough_stars_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "engine/base/format.h"
#include "game/game_signals.h"

using Vant::Games::Core::Services::Sounds;

void NotEnoughStarsDialog::InitWithData(const std::any&) {
    if (engine::Text* t = getButtonText.Get()) {
        // Each missing service has its own fallback: without the locale service the key itself is
        // shown, without the settings the amount is 0. With both missing the label reads
        // "ids_no_coins_get 0".
        std::string get = _localeService != nullptr ? _localeService->GetString(GET_KEY) : GET_KEY;
        std::int32_t coins = _gamePlaySettings != nullptr ? _gamePlaySettings->coinsFromAds : 0;
        t->SetText(engine::Format("{0} {1}", get, coins));
    }
}

void NotEnoughStarsDialog::OnGetButtonClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Sounds::Tap, true, true);
    }
}

void NotEnoughStarsDialog::OnPlayButtonClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Sounds::Tap, true, true);
    }
    Dispatch(LobbyScreenShowRegular{});
    CloseDialog(false);
}

void NotEnoughStarsDialog::OnCloseButtonClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Sounds::Tap, false, true);
    }
    CloseDialog(false);
}
