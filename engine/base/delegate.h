#pragma once
// A callable with identity. Two delegates bound to the same member function of the same object compare
// equal (and hash equal); a delegate made from a closure is a new identity every time; free functions
// compare by function. Subscriptions, signals and delayed calls rely on this to find "the same handler".

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
inline std::uintptr_t NextClosureId() {
    static std::atomic<std::uintptr_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
  public:
    using Thunk = R (*)(const Delegate&, Args...);

    Delegate() = default;

    // Member function bound at compile time: identity is (function, instance).
    template <auto Method, typename C>
    static Delegate Bind(C* instance) {
        Delegate d;
        d._instance = const_cast<void*>(static_cast<const void*>(instance));
        d._thunk = &MemberThunk<Method, C>;
        d._key = reinterpret_cast<std::uintptr_t>(&MemberThunk<Method, C>);
        return d;
    }

    // Free function bound at compile time: identity is the function.
    template <auto Function>
    static Delegate Bind() {
        Delegate d;
        d._thunk = &FreeThunk<Function>;
        d._key = reinterpret_cast<std::uintptr_t>(&FreeThunk<Function>);
        return d;
    }

    // Free function pointer at run time: identity is the pointer.
    Delegate(R (*function)(Args...)) {  // NOLINT(google-explicit-constructor)
        if (function == nullptr) {
            return;
        }
        _fn = reinterpret_cast<void (*)()>(function);
        _thunk = &PointerThunk;
        _key = reinterpret_cast<std::uintptr_t>(function);
    }

    // Any other callable (a lambda, a std::function): a fresh identity each time.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                      !std::is_convertible_v<F, R (*)(Args...)> &&
                                                      std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& closure)  // NOLINT(google-explicit-constructor)
        : _closure(std::make_shared<std::function<R(Args...)>>(std::forward<F>(closure))) {
        _thunk = &ClosureThunk;
        _key = detail::NextClosureId();
    }

    // Capture-less lambdas convert to function pointers; still treat them as closures (new identity).
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                          std::is_convertible_v<F, R (*)(Args...)> &&
                                          std::is_class_v<std::decay_t<F>>>,
              typename = void>
    Delegate(F&& closure)  // NOLINT(google-explicit-constructor)
        : Delegate(std::function<R(Args...)>(std::forward<F>(closure))) {}

    static Delegate FromClosure(std::function<R(Args...)> f) { return Delegate(std::move(f)); }

    R operator()(Args... args) const { return _thunk(*this, std::forward<Args>(args)...); }
    R Invoke(Args... args) const { return _thunk(*this, std::forward<Args>(args)...); }

    explicit operator bool() const { return _thunk != nullptr; }
    bool IsEmpty() const { return _thunk == nullptr; }
    const void* Target() const { return _instance; }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a._key == b._key && a._instance == b._instance;
    }
    friend bool operator!=(const Delegate& a, const Delegate& b) { return !(a == b); }

    std::size_t Hash() const {
        std::size_t h = std::hash<std::uintptr_t>{}(_key);
        return h ^ (std::hash<const void*>{}(_instance) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }

  private:
    template <auto Method, typename C>
    static R MemberThunk(const Delegate& d, Args... args) {
        return (static_cast<C*>(d._instance)->*Method)(std::forward<Args>(args)...);
    }
    template <auto Function>
    static R FreeThunk(const Delegate&, Args... args) {
        return Function(std::forward<Args>(args)...);
    }
    static R PointerThunk(const Delegate& d, Args... args) {
        return reinterpret_cast<R (*)(Args...)>(d._fn)(std::forward<Args>(args)...);
    }
    static R ClosureThunk(const Delegate& d, Args... args) {
        return (*d._closure)(std::forward<Args>(args)...);
    }

    void* _instance = nullptr;
    void (*_fn)() = nullptr;
    std::shared_ptr<std::function<R(Args...)>> _closure;
    Thunk _thunk = nullptr;
    std::uintptr_t _key = 0;
};

}  // namespace engine

template <typename R, typename... Args>
struct std::hash<engine::Delegate<R(Args...)>> {
    std::size_t operator()(const engine::Delegate<R(Args...)>& d) const { return d.Hash(); }
};
