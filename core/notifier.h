#pragma once
// One subscription of the signals broker: a handler of one signal type.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "engine/base/delegate.h"

namespace Vant::Games::Core {

// The handler of a signal of type T. Handlers bound to the same method of the same object are the same
// handler; every closure is a new one.
template <typename T>
using Action = engine::Delegate<void(const T&)>;

// Common base of the broker's entries, so that the broker's type-erased operations can carry them.
class INotifier {
  public:
    virtual ~INotifier() = default;
    virtual std::type_index SignalType() const = 0;
    // Equal when both are entries of the same signal type with the same handler.
    virtual bool Equals(const INotifier& other) const = 0;
    virtual std::size_t Hash() const = 0;
    // A copy of the entry, for code that must remember a subscription to undo it later.
    virtual std::unique_ptr<INotifier> Clone() const = 0;

  protected:
    INotifier() = default;
    INotifier(const INotifier&) = default;
    INotifier& operator=(const INotifier&) = default;
};

template <typename T>
class Notifier final : public INotifier {
  public:
    Notifier() = default;
    explicit Notifier(Action<T> fireAction) : FireAction(std::move(fireAction)) {}

    std::type_index SignalType() const override { return typeid(T); }
    bool Equals(const INotifier& other) const override {
        return typeid(other) == typeid(Notifier<T>) &&
               static_cast<const Notifier<T>&>(other).FireAction == FireAction;
    }
    std::size_t Hash() const override { return FireAction.Hash(); }
    std::unique_ptr<INotifier> Clone() const override { return std::make_unique<Notifier<T>>(FireAction); }

    void Fire(const T& message) const {
        if (FireAction) {
            FireAction(message);
        }
    }

    friend bool operator==(const Notifier& a, const Notifier& b) { return a.FireAction == b.FireAction; }

    const Action<T> FireAction{};
};

}  // namespace Vant::Games::Core

template <typename T>
struct std::hash<Vant::Games::Core::Notifier<T>> {
    std::size_t operator()(const Vant::Games::Core::Notifier<T>& n) const { return n.Hash(); }
};
