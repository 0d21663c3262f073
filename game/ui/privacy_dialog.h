#pragma once
// The first-launch privacy consent (view "GDPRDialog"): shown without a shroud and without a close button,
// so accepting is its only way on. The two links open the privacy policy and the terms of use in the
// system browser; their addresses are the settings dialog's pages, from LinksSettings.

#include "core/storage/i_player_data_service.h"
#include "core/ui/base_view_controller.h"
#include "game/ui/links_settings.h"

class PrivacyDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(PrivacyDialog, Vant::Games::Core::BaseViewController, &PrivacyDialog::_playerDataService,
                &PrivacyDialog::_linksSettings);

  public:
    void OnAcceptClick();
    void OnTermsClick();
    void OnPrivacyClick();

  private:
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
    LinksSettings* _linksSettings = nullptr;
};
