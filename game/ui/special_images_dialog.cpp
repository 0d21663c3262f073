/*
 * Both buttons run one path: the tap sound when an audio service is present, then the signal, then
 * the close.
 */
#include "game/ui/special_images_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "game/game_signals.h"

void SpecialImagesDialog::OnGoClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    Dispatch(SpecialLevelsDialogGoButtonClick{});
    CloseDialog(true);
}

void SpecialImagesDialog::OnCloseClick() {
    OnGoClick();
}
