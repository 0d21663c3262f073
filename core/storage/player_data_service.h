#pragma once
// IPlayerDataService over the injected preferences service.

#include <string>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/storage/i_player_data_service.h"
#include "core/storage/i_player_prefs_service.h"
#include "core/storage/ranged_int_reader.h"

namespace Vant::Games::Core::Services {

class PlayerDataService : public Service, public IPlayerDataService {
  public:
    VANT_INJECTION_ALIAS(IPlayerDataService);
    VANT_INJECT(PlayerDataService, Service, &PlayerDataService::_playerPrefsService);

    // Stored inverted: the entry holds 1 once the player has launched before, so a fresh install reads
    // true.
    bool IsFirstLaunch() override;
    [[nodiscard]] bool SetIsFirstLaunch(bool value) override;
    std::int32_t FirstLaunchTimeStamp() override;
    [[nodiscard]] bool SetFirstLaunchTimeStamp(std::int32_t value) override;
    std::int32_t SessionsCount() override;
    [[nodiscard]] bool SetSessionsCount(std::int32_t value) override;
    bool IsTutorialComplete() override;
    [[nodiscard]] bool SetIsTutorialComplete(bool value) override;
    std::int32_t LevelStartedCount() override;
    [[nodiscard]] bool SetLevelStartedCount(std::int32_t value) override;
    std::int32_t LevelCompletedCount() override;
    [[nodiscard]] bool SetLevelCompletedCount(std::int32_t value) override;
    engine::Event<std::int32_t>& OnLevelCompletedCountChanged() override {
        return _onLevelCompletedCountChanged;
    }
    bool IsGdprApplied() override;
    [[nodiscard]] bool SetIsGdprApplied(bool value) override;

    // A count read from the store is at most this: far more than any player reaches, far enough from
    // the integer's limit that counting on from it cannot overflow.
    static constexpr std::int32_t MOST_COUNT = 100'000'000;

  private:
    IPlayerPrefsService& Prefs() const;
    // The stored value when it lies in lowest..highest; else the nearest bound, stored, with one warning.
    std::int32_t ReadInRange(const char* key, std::int32_t lowest, std::int32_t highest);

    IPlayerPrefsService* _playerPrefsService = nullptr;
    engine::Event<std::int32_t> _onLevelCompletedCountChanged;
    RangedIntReader _ranged;  // stored counts read into their sound ranges
};

}  // namespace Vant::Games::Core::Services
