#include "game/ui/privacy_dialog.h"

#include "core/services/contracts/shared_types.h"
#include "engine/app/application.h"
#include "engine/base/log.h"
#include "game/game_signals.h"

void PrivacyDialog::OnAcceptClick() {
    _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    // Refused by a store that cannot be written (logged): the consent is asked again next time.
    static_cast<void>(_playerDataService->SetIsGdprApplied(true));
    Dispatch(PrivacyDialogClosed{});
    CloseDialog(true);
}

void PrivacyDialog::OnTermsClick() {
    if (termsOfUseUrl.empty() || !engine::Application::OpenURL(termsOfUseUrl)) {
        engine::Log::Warning("PrivacyDialog: the terms of use could not be opened");
    }
}

void PrivacyDialog::OnPrivacyClick() {
    if (privacyPolicyUrl.empty() || !engine::Application::OpenURL(privacyPolicyUrl)) {
        engine::Log::Warning("PrivacyDialog: the privacy policy could not be opened");
    }
}
