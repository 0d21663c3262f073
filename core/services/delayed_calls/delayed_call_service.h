#pragma once
// Callbacks due at a time on the real clock, scanned once per frame. A scan walks the pending list in the
// order items were added (not in due order) and reads the list's length at every step, so a call added by
// a due callback with no delay runs in the same scan. A callback that throws costs one "Missed Object"
// line; the others still run. Time spent in the background counts: what fell due there runs in the first
// frame back. Main thread only, DoInMainThread included: nothing here is locked.

#include <cstddef>
#include <vector>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_delayed_call_service.h"

namespace Vant::Games::Core::Services {

struct DelayedCallbackItem {
    DelayedCallbackItem(double delay, Callback callback) : Delay(delay), DelCallback(std::move(callback)) {}
    double Delay;  // due time, real clock seconds; 0 is due at the next scan
    Callback DelCallback;
};

class DelayedCallService : public Service, public IDelayedCallService {
  public:
    VANT_INJECTION_ALIAS(IDelayedCallService);
    VANT_INJECT(DelayedCallService, Service);

    // A callback that keeps scheduling itself with no delay would hold the frame for ever; calls added
    // during one scan beyond this many wait for the next frame.
    static constexpr std::size_t MAX_ADDED_PER_SCAN = 10000;

    void DelayedCall(float delay, Callback callback) override;
    void DoInMainThread(Callback callback) override;
    void RemoveDelayedCallsTo(const Callback& callback) override;

    std::size_t PendingCount() const;

  protected:
    void Tick() override;

  private:
    struct Pending {
        DelayedCallbackItem item;
        bool done = false;  // ran, or was cancelled, during the current scan
    };
    void Scan();

    std::vector<Pending> _delayedCalls;
    bool _scanning = false;
};

}  // namespace Vant::Games::Core::Services
