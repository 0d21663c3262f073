#pragma once
// Tells the player the star balance is too low (view "NotEnoughStarsDialog"); its get button offers the
// stars a rewarded video gives.

#include "core/services/contracts/i_locale_service.h"
#include "core/ui/base_view_controller.h"
#include "engine/scene/weak.h"
#include "engine/ui/text.h"
#include "game/game_play_settings.h"

class NotEnoughStarsDialog : public Vant::Games::Core::BaseViewController {
    VANT_INJECT(NotEnoughStarsDialog, Vant::Games::Core::BaseViewController,
                &NotEnoughStarsDialog::_localeService, &NotEnoughStarsDialog::_gamePlaySettings);

  public:
    static constexpr const char* GET_KEY = "ids_no_coins_get";

    engine::Weak<engine::Text> getButtonText;

    void InitWithData(const std::any& data) override;
    void OnGetButtonClick();
    void OnPlayButtonClick();
    void OnCloseButtonClick();

  private:
    Vant::Games::Core::Services::ILocaleService* _localeService = nullptr;
    GamePlaySettings* _gamePlaySettings = nullptr;
};
