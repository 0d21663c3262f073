#pragma once

#include <cstdint>

#include "core/i_service.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class IRateUsService : public virtual IService {
  public:
    // Predicate behind CanShowRateUs; returns true until set.
    virtual ShowRateUsDelegate CanShowFunc() const = 0;
    virtual void SetCanShowFunc(ShowRateUsDelegate predicate) = 0;

    // Persisted values.
    virtual bool IsNeedToShowRateUsDialog() const = 0;
    virtual void SetIsNeedToShowRateUsDialog(bool value) = 0;
    virtual bool IsGameRated() const = 0;
    virtual void SetIsGameRated(bool value) = 0;
    virtual std::int32_t ShowRateUsTimeStamp() const = 0;  // seconds
    virtual void SetShowRateUsTimeStamp(std::int32_t value) = 0;
    virtual std::int32_t ShowRateUsCount() const = 0;
    virtual void SetShowRateUsCount(std::int32_t value) = 0;

    virtual bool CanShowRateUs() = 0;
    // Opens the game's page in the platform's app store.
    virtual void GotoStore() = 0;
};

}  // namespace Vant::Games::Core::Services
