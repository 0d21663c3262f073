#pragma once
// The process's one typed publish/subscribe broker (the host owns it).
//
// All three operations run under a re-entrant lock, and handlers run while it is held: a handler may
// dispatch again (the nested dispatch completes before the outer walk goes on) and may subscribe or
// unsubscribe. Changes to the type being dispatched are handled as described in notifier_set.h: an
// unsubscribed handler is not called again in the walks still running, a new subscription is first called
// by the next dispatch, and the slot order comes out as if the changes had been made after the dispatch.
// A handler's error ends the walk at once and reaches the caller of Dispatch; the lock is released and
// the next dispatch calls everyone again. A type's entry set, once created, lives as long as the broker.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "core/i_signals_broker.h"

namespace Vant::Games::Core {

class SignalsBroker final : public ISignalsBroker {
  public:
    SignalsBroker() = default;
    SignalsBroker(const SignalsBroker&) = delete;
    SignalsBroker& operator=(const SignalsBroker&) = delete;

    void DispatchErased(const SignalType& type, const void* message) override;
    void SubscribeErased(const SignalType& type, const INotifier& entry) override;
    void UnsubscribeErased(const SignalType& type, const INotifier& entry) override;

    // Number of handlers subscribed to T (pending changes of a running dispatch not included).
    template <typename T>
    std::size_t SubscriberCount() {
        return SubscriberCount(SignalType::Of<T>());
    }
    std::size_t SubscriberCount(const SignalType& type);
    // Whether an entry set was ever created for the type.
    bool HasSet(const SignalType& type);

  private:
    NotifierSetBase* Find(const SignalType& type) const {
        return type.Id() < _notifiers.size() ? _notifiers[type.Id()].get() : nullptr;
    }

    std::recursive_mutex _mutex;
    // Indexed by SignalType::Id(); a null entry is a type without a set.
    std::vector<std::unique_ptr<NotifierSetBase>> _notifiers;
};

}  // namespace Vant::Games::Core
