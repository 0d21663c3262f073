/*
 * Connects a scene behaviour to the host's broker and records an undo step for each subscription,
 * which OnDestroy runs. The broker is looked up in the constructor; without one, dispatches and
 * subscriptions do nothing.
 */
#include "core/di_behaviour.h"

#include "core/app.h"

namespace Vant::Games::Core {

DIBehaviour::DIBehaviour() : _sharedSignalsBroker(App::SharedSignalsBroker()) {}

void DIBehaviour::DispatchErased(const SignalType& type, const void* message) {
    if (_sharedSignalsBroker) {
        _sharedSignalsBroker->DispatchErased(type, message);
    }
}

void DIBehaviour::SubscribeErased(const SignalType& type, const INotifier& entry) {
    if (!_sharedSignalsBroker) {
        return;
    }
    _sharedSignalsBroker->SubscribeErased(type, entry);
    if (!_unsubscribeAction) {
        _unsubscribeAction = std::make_unique<std::vector<std::function<void()>>>();
    }
    // The caller's entry may be a temporary, as in Subscribe, so the undo step keeps its own
    // clone. The type is kept by address and must outlive this object.
    std::shared_ptr<INotifier> copy = entry.Clone();
    ISignalsBroker* broker = _sharedSignalsBroker;
    const SignalType* t = &type;
    _unsubscribeAction->push_back([broker, t, copy] { broker->UnsubscribeErased(*t, *copy); });
}

// The recorded undo step stays, so OnDestroy unsubscribes the same entry again.
void DIBehaviour::UnsubscribeErased(const SignalType& type, const INotifier& entry) {
    if (_sharedSignalsBroker) {
        _sharedSignalsBroker->UnsubscribeErased(type, entry);
    }
}

void DIBehaviour::OnCreate() {
    // Injection comes first so that OnAppInitialized can use the injected members.
    App::Inject(this);
    OnAppInitialized();
    _started = true;
}

void DIBehaviour::OnDestroy() {
    if (!_unsubscribeAction) {
        return;
    }
    // The broker may be gone when the host itself is being torn down.
    if (App::SharedSignalsBroker() == _sharedSignalsBroker) {
        auto actions = std::move(*_unsubscribeAction);
        for (auto& a : actions) {
            a();
        }
    }
    _unsubscribeAction.reset();
}

engine::Routine DIBehaviour::WaitForStarted() {
    while (!_started) {
        co_await engine::NextFrame();
    }
}

}  // namespace Vant::Games::Core
