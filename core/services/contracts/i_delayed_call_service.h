#pragma once

#include "core/i_service.h"
#include "core/services/contracts/shared_types.h"

namespace Vant::Games::Core::Services {

class IDelayedCallService : public virtual IService {
  public:
    // Calls `callback` once, on the main loop, after `delay` seconds of real time.
    virtual void DelayedCall(float delay, Callback callback) = 0;
    // Calls `callback` once, on the next main-loop frame.
    virtual void DoInMainThread(Callback callback) = 0;
    // Cancels every pending call of that callback.
    virtual void RemoveDelayedCallsTo(const Callback& callback) = 0;
};

}  // namespace Vant::Games::Core::Services
