#pragma once
// Weak handles to scene objects and components. A handle turns empty the moment its target is destroyed,
// so code that waited (a routine, a delayed call, a tween) checks it instead of touching freed memory.
//
// A handle is the target's address and its id: a slot number and the generation the slot had when the
// target was made. Destroying the target moves the slot's generation on, so a stale handle is found out by
// one comparison and never dereferenced; the slot serves another target once this one's memory is freed.
// Nothing is allocated per target and copying a handle is copying two words.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct LifeId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no target
};

// The generation of every slot. Scene objects live on the main thread, and so do these.
class LifeSlots {
  public:
    static LifeId Acquire();
    // The target died: handles to it turn empty; the slot stays taken while its memory exists.
    static void Retire(LifeId id);
    // The target's memory goes: the slot may serve another target.
    static void Release(LifeId id);
    static bool IsCurrent(LifeId id) { return id.generation != 0 && _generations[id.slot] == id.generation; }

  private:
    struct Table {
        std::vector<std::uint32_t> generations;
        std::vector<std::uint32_t> free;
    };
    // Never destroyed: objects in static storage may outlive any other static.
    static Table& Slots();
    static inline const std::uint32_t* _generations = nullptr;
};

// Base of everything that weak handles can point at.
class Lifetime {
  public:
    Lifetime() : _id(LifeSlots::Acquire()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { LifeSlots::Release(_id); }
    bool IsAlive() const { return LifeSlots::IsCurrent(_id); }
    LifeId Id() const { return _id; }

  protected:
    void MarkDead() { LifeSlots::Retire(_id); }

  private:
    LifeId _id;
};

template <typename T>
class Weak {
  public:
    Weak() = default;
    Weak(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Weak(T* target)          // NOLINT(google-explicit-constructor)
        : _target(target), _id(target ? static_cast<const Lifetime*>(target)->Id() : LifeId{}) {}
    // From a handle of a derived type; an empty or stale one gives an empty handle.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& o)  // NOLINT(google-explicit-constructor)
        : _target(o.Get()), _id(_target ? o.Id() : LifeId{}) {}

    T* Get() const { return LifeSlots::IsCurrent(_id) ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    // Was given a target, alive or not (a handle made from nothing, or reset, has none).
    bool HasTarget() const { return _id.generation != 0; }
    void Reset() {
        _target = nullptr;
        _id = {};
    }
    LifeId Id() const { return _id; }
    friend bool operator==(const Weak& a, const Weak& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Weak& a, const T* b) { return a.Get() == b; }

  private:
    T* _target = nullptr;
    LifeId _id;
};

}  // namespace engine
