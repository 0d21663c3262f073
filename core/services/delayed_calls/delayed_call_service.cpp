/*
 * Holds callbacks with their due times in one list and runs the due ones from Tick. While a scan
 * is under way the list may only grow: finished and cancelled items are just marked done, and they
 * are erased together once the walk ends. The _scanning flag tells RemoveDelayedCallsTo which of
 * the two ways to use.
 */
#include "core/services/delayed_calls/delayed_call_service.h"

#include <algorithm>

#include "engine/scene/runtime.h"

namespace Vant::Games::Core::Services {
namespace {

double RealNow() {
    return engine::Runtime::Current().GetClock().RealTime();
}

}  // namespace

void DelayedCallService::DelayedCall(float delay, Callback callback) {
    // Stores a due time, not a duration: a delay of 2.5 at clock 100 is due at 102.5.
    _delayedCalls.push_back({DelayedCallbackItem(RealNow() + delay, std::move(callback))});
}

void DelayedCallService::DoInMainThread(Callback callback) {
    _delayedCalls.push_back({DelayedCallbackItem(0, std::move(callback))});
}

void DelayedCallService::RemoveDelayedCallsTo(const Callback& callback) {
    if (_scanning) {
        // Removing now would shift the positions the scan walks by; cancelled items leave after it.
        for (auto& p : _delayedCalls) {
            if (p.item.DelCallback == callback) {
                p.done = true;
                // Drops the stored callback at once; a callback cancelling itself still finishes,
                // because the scan runs a copy.
                p.item.DelCallback = Callback();
            }
        }
        return;
    }
    _delayedCalls.erase(std::remove_if(_delayedCalls.begin(), _delayedCalls.end(),
                                       [&](const Pending& p) { return p.item.DelCallback == callback; }),
                        _delayedCalls.end());
}

std::size_t DelayedCallService::PendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(_delayedCalls.begin(), _delayedCalls.end(), [](const Pending& p) { return !p.done; }));
}

void DelayedCallService::Tick() {
    if (!_delayedCalls.empty()) {
        Scan();
    }
}

void DelayedCallService::Scan() {
    _scanning = true;
    const std::size_t lengthAtStart = _delayedCalls.size();
    for (std::size_t i = 0; i < _delayedCalls.size(); ++i) {
        // With 3 items at the start, positions 0 to 10002 are visited and the scan stops at 10003.
        // The items left stay in the list, not done.
        if (i >= lengthAtStart + MAX_ADDED_PER_SCAN) {
            LogWarning("More than {0} calls were added during one scan; the rest run from the next frame",
                       MAX_ADDED_PER_SCAN);
            break;
        }
        // The clock is read again for each item, so a call can fall due while earlier callbacks
        // are running.
        if (_delayedCalls[i].done || _delayedCalls[i].item.Delay > RealNow()) {
            continue;
        }
        // A copy: the callback may add items, which can move the list.
        Callback callback = _delayedCalls[i].item.DelCallback;
        // Marked before the call, so a callback that throws isn't retried and PendingCount no
        // longer includes it.
        _delayedCalls[i].done = true;
        if (callback) {
            try {
                callback();
            } catch (...) {
                Log("Missed Object");
            }
        }
    }
    _delayedCalls.erase(
        std::remove_if(_delayedCalls.begin(), _delayedCalls.end(), [](const Pending& p) { return p.done; }),
        _delayedCalls.end());
    _scanning = false;
}

}  // namespace Vant::Games::Core::Services
