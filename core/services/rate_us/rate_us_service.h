#pragma once
// The state of the rate-the-game prompt, read and written straight through the player's store on every
// access (booleans as 0/1), the game's rule for showing it (CanShowFunc, true until the game sets one) and
// the way to the game's store page.

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_rate_us_service.h"
#include "core/services/rate_us/rate_us_settings.h"
#include "core/storage/i_player_prefs_service.h"

namespace Vant::Games::Core::Services {

class RateUsService : public Service, public IRateUsService {
  public:
    VANT_INJECTION_ALIAS(IRateUsService);
    VANT_INJECT(RateUsService, Service, &RateUsService::_playerPrefsService, &RateUsService::_settings);

    static constexpr const char* IS_SHOW_RATE_DIALOG = "is_show_rate_dialog";
    static constexpr const char* IS_RATE_GAME = "is_rate_game";
    static constexpr const char* SHOW_RATE_US_TIMESTAMP = "show_rate_us_timestamp";
    static constexpr const char* RATE_US_SHOW_COUNT = "rate_us_show_count";

    ShowRateUsDelegate CanShowFunc() const override;
    void SetCanShowFunc(ShowRateUsDelegate predicate) override { _canShowFunc = std::move(predicate); }

    bool IsNeedToShowRateUsDialog() const override;
    void SetIsNeedToShowRateUsDialog(bool value) override;
    bool IsGameRated() const override;
    void SetIsGameRated(bool value) override;
    std::int32_t ShowRateUsTimeStamp() const override;
    void SetShowRateUsTimeStamp(std::int32_t value) override;
    std::int32_t ShowRateUsCount() const override;
    void SetShowRateUsCount(std::int32_t value) override;

    bool CanShowRateUs() override;
    void GotoStore() override;

  private:
    IPlayerPrefsService* _playerPrefsService = nullptr;
    Settings::RateUsSettings* _settings = nullptr;
    ShowRateUsDelegate _canShowFunc;
};

}  // namespace Vant::Games::Core::Services
