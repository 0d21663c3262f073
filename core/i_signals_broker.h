#pragma once
// Typed publish/subscribe. A signal is a plain value record whose type selects the receivers; delivery is
// synchronous, in subscription order.
//
//   struct LevelStarted { int level; };
//   auto h = Action<LevelStarted>::Bind<&Hud::OnLevelStarted>(this);
//   broker.Subscribe<LevelStarted>(h);    // subscribing h again changes nothing
//   broker.Dispatch(LevelStarted{3});     // calls Hud::OnLevelStarted on this
//   broker.Unsubscribe<LevelStarted>(h);
//
// The typed operations are thin templates over three virtual, type-erased ones, so that a class which only
// passes signals on (the host, a service, a scene behaviour) implements the erased three by forwarding them
// to the broker it holds.

#include "core/notifier.h"
#include "core/signal_type.h"

namespace Vant::Games::Core {

class ISignalsBroker {
  public:
    virtual ~ISignalsBroker() = default;

    // The handlers see a copy taken here, so one that changes the dispatcher's own record (or the state
    // the record lives in) does not change what the handlers after it receive.
    template <typename T>
    void Dispatch(const T& message) {
        const T copy(message);
        DispatchErased(SignalType::Of<T>(), &copy);
    }
    template <typename T>
    void Subscribe(const Action<T>& actionHandler) {
        SubscribeErased(SignalType::Of<T>(), Notifier<T>(actionHandler));
    }
    template <typename T>
    void Unsubscribe(const Action<T>& actionHandler) {
        UnsubscribeErased(SignalType::Of<T>(), Notifier<T>(actionHandler));
    }

    // `message` points to a value of `type`; `entry` is a Notifier of `type`.
    virtual void DispatchErased(const SignalType& type, const void* message) = 0;
    virtual void SubscribeErased(const SignalType& type, const INotifier& entry) = 0;
    virtual void UnsubscribeErased(const SignalType& type, const INotifier& entry) = 0;

  protected:
    ISignalsBroker() = default;
    ISignalsBroker(const ISignalsBroker&) = default;
    ISignalsBroker& operator=(const ISignalsBroker&) = default;
};

}  // namespace Vant::Games::Core
