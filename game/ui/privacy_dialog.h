#pragma once
// The first-launch privacy consent (view "GDPRDialog"): shown without a shroud and without a close button,
// so accepting is its only way on. The two links open the privacy policy and the terms of use in the
// system browser; their addresses are the template's configuration.

#include <string>

#include "core/storage/i_player_data_service.h"
#include "core/ui/base_view_controller.h"

class PrivacyDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(PrivacyDialog, Vant::Games::Core::BaseViewController, &PrivacyDialog::_playerDataService);

  public:
    // Configuration.
    std::string privacyPolicyUrl;
    std::string termsOfUseUrl;

    void OnAcceptClick();
    void OnTermsClick();
    void OnPrivacyClick();

  private:
    Vant::Games::Core::Services::IPlayerDataService* _playerDataService = nullptr;
};
