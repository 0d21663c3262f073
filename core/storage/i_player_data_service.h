#pragma once
// The player's launch and progress counters, each one entry of the key/value store read and written at
// once (no copy is kept).

#include <cstdint>

#include "core/i_service.h"
#include "engine/base/event.h"

namespace Vant::Games::Core::Services {

class IPlayerDataService : public virtual IService {
  public:
    virtual bool IsFirstLaunch() = 0;
    virtual void SetIsFirstLaunch(bool value) = 0;
    // Seconds since 1970-01-01 00:00 UTC at the first launch.
    virtual std::int32_t FirstLaunchTimeStamp() = 0;
    virtual void SetFirstLaunchTimeStamp(std::int32_t value) = 0;
    virtual std::int32_t SessionsCount() = 0;
    virtual void SetSessionsCount(std::int32_t value) = 0;
    virtual bool IsTutorialComplete() = 0;
    virtual void SetIsTutorialComplete(bool value) = 0;
    virtual std::int32_t LevelStartedCount() = 0;
    virtual void SetLevelStartedCount(std::int32_t value) = 0;
    virtual std::int32_t LevelCompletedCount() = 0;
    // Subscribers get the new count before it is stored, so reading the property from a callback still
    // gives the old one.
    virtual void SetLevelCompletedCount(std::int32_t value) = 0;
    virtual engine::Event<std::int32_t>& OnLevelCompletedCountChanged() = 0;
    virtual bool IsGdprApplied() = 0;
    virtual void SetIsGdprApplied(bool value) = 0;
};

}  // namespace Vant::Games::Core::Services
