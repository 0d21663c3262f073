#include "game/ui/no_internet_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "core/ui/ui_signals.h"
#include "game/game_signals.h"

void NoInternetDialog::Retry() {
    // A second tap while the dialog closes would start a blocking operation that is never ended.
    if (_blocking) {
        return;
    }
    _blocking = true;
    StartBlockingOperation(std::nullopt);
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    Dispatch(ForceCheckInternetConnection{});
    CloseDialog(false);
}

void NoInternetDialog::onClosedInternal() {
    BaseViewController::onClosedInternal();
    EndBlockingOperation(std::nullopt);
}
