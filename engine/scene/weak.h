#pragma once
// Weak handles to scene objects and components. A handle turns empty the moment its target is destroyed,
// so code that waited (a routine, a delayed call, a tween) checks it instead of touching freed memory.

#include <memory>

namespace engine {

struct LifeToken {
    bool alive = true;
};

// Base of everything that weak handles can point at.
class Lifetime {
  public:
    Lifetime() : _life(std::make_shared<LifeToken>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { _life->alive = false; }
    bool IsAlive() const { return _life->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return _life; }

  protected:
    void MarkDead() { _life->alive = false; }

  private:
    std::shared_ptr<LifeToken> _life;
};

template <typename T>
class Weak {
  public:
    Weak() = default;
    Weak(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Weak(T* target)          // NOLINT(google-explicit-constructor)
        : _target(target), _token(target ? static_cast<const Lifetime*>(target)->Token() : nullptr) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& o)  // NOLINT(google-explicit-constructor)
        : _target(o.Get()), _token(o.Get() ? o.TokenRef() : nullptr) {}

    T* Get() const { return _token && _token->alive ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    void Reset() {
        _target = nullptr;
        _token.reset();
    }
    const std::shared_ptr<LifeToken>& TokenRef() const { return _token; }
    friend bool operator==(const Weak& a, const Weak& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Weak& a, const T* b) { return a.Get() == b; }

  private:
    T* _target = nullptr;
    std::shared_ptr<LifeToken> _token;
};

}  // namespace engine
