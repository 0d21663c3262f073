#pragma once
// The player's launch and progress counters, each one entry of the key/value store read and written at
// once (no copy is kept).

#include <cstdint>

#include "core/i_service.h"
#include "engine/base/event.h"

namespace Vant::Games::Core::Services {

// Each setter is true once the value is stored; a write the store refused is false (logged by the store).
class IPlayerDataService : public virtual IService {
  public:
    virtual bool IsFirstLaunch() = 0;
    [[nodiscard]] virtual bool SetIsFirstLaunch(bool value) = 0;
    // Seconds since 1970-01-01 00:00 UTC at the first launch.
    virtual std::int32_t FirstLaunchTimeStamp() = 0;
    [[nodiscard]] virtual bool SetFirstLaunchTimeStamp(std::int32_t value) = 0;
    virtual std::int32_t SessionsCount() = 0;
    [[nodiscard]] virtual bool SetSessionsCount(std::int32_t value) = 0;
    virtual bool IsTutorialComplete() = 0;
    [[nodiscard]] virtual bool SetIsTutorialComplete(bool value) = 0;
    virtual std::int32_t LevelStartedCount() = 0;
    [[nodiscard]] virtual bool SetLevelStartedCount(std::int32_t value) = 0;
    virtual std::int32_t LevelCompletedCount() = 0;
    // Subscribers get the new count before it is stored, so reading the property from a callback still
    // gives the old one.
    [[nodiscard]] virtual bool SetLevelCompletedCount(std::int32_t value) = 0;
    virtual engine::Event<std::int32_t>& OnLevelCompletedCountChanged() = 0;
    virtual bool IsGdprApplied() = 0;
    [[nodiscard]] virtual bool SetIsGdprApplied(bool value) = 0;
};

}  // namespace Vant::Games::Core::Services
