#include "game/ui/privacy_dialog.h"

#include "core/services/contracts/shared_types.h"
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
    if (_linksSettings == nullptr) {
        engine::Log::Warning("PrivacyDialog: no LinksSettings; the terms of use cannot be opened");
        return;
    }
    // The consent stays on screen either way; a page that does not open is said in the log.
    if (!LinksSettings::OpenPage(_linksSettings->termsOfUseURL, "terms of use")) {
        engine::Log::Warning("PrivacyDialog: the terms of use page did not open");
    }
}

void PrivacyDialog::OnPrivacyClick() {
    if (_linksSettings == nullptr) {
        engine::Log::Warning("PrivacyDialog: no LinksSettings; the privacy policy cannot be opened");
        return;
    }
    // The consent stays on screen either way; a page that does not open is said in the log.
    if (!LinksSettings::OpenPage(_linksSettings->privacyPolicyURL, "privacy policy")) {
        engine::Log::Warning("PrivacyDialog: the privacy policy page did not open");
    }
}
