/*
 * Routes messages to the handlers of their signal type, with type ids as indexes into the vector
 * of entry sets. Only subscribing creates a set; dispatching or unsubscribing a type without one
 * does nothing.
 */
#include "core/signals_broker.h"

#include <atomic>

namespace Vant::Games::Core {

std::size_t SignalType::NextId() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void SignalsBroker::DispatchErased(const SignalType& type, const void* message) {
    std::lock_guard lock(_mutex);
    // The pointer is to the set, not to its slot, so it stays valid when a handler subscribes and
    // the vector grows.
    if (NotifierSetBase* set = Find(type)) {
        set->Fire(message);
    }
}

void SignalsBroker::SubscribeErased(const SignalType& type, const INotifier& entry) {
    std::lock_guard lock(_mutex);
    // Ids are shared by the whole process, so gaps can appear: a first subscription with id 5
    // grows the vector to 6 and leaves slots 0 to 4 null.
    if (type.Id() >= _notifiers.size()) {
        _notifiers.resize(type.Id() + 1);
    }
    auto& set = _notifiers[type.Id()];
    if (!set) {
        set = type.CreateSet();
    }
    set->Add(entry);
}

void SignalsBroker::UnsubscribeErased(const SignalType& type, const INotifier& entry) {
    std::lock_guard lock(_mutex);
    if (NotifierSetBase* set = Find(type)) {
        set->Remove(entry);
    }
}

std::size_t SignalsBroker::SubscriberCount(const SignalType& type) {
    std::lock_guard lock(_mutex);
    const NotifierSetBase* set = Find(type);
    return set != nullptr ? set->Count() : 0;
}

bool SignalsBroker::HasSet(const SignalType& type) {
    std::lock_guard lock(_mutex);
    return Find(type) != nullptr;
}

}  // namespace Vant::Games::Core
