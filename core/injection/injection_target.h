#pragma once
// An object about to be injected or entered in the injection map, as the type-erased injection code sees
// it: its concrete class, the nearest registered class it is an instance of, and the object as that class.

#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "core/injection/inject.h"

namespace Vant::Games::Core {

struct InjectionTarget {
    std::type_index concrete = typeid(void);
    const InjectionClass* start = nullptr;  // none: the object has no registered class
    void* object = nullptr;                 // the object as an instance of start's class
    void* mostDerived = nullptr;            // the object as an instance of its concrete class
};

// Works from any pointer to the object: for a polymorphic class the concrete class is looked up at run
// time, so a scene behaviour may inject itself through its base class.
template <typename T>
InjectionTarget InjectionTargetOf(T* instance) {
    using U = std::remove_const_t<T>;
    if (instance == nullptr) {
        throw std::invalid_argument("Can't inject into a null object");
    }
    U* object = const_cast<U*>(instance);
    InjectionTarget target;
    if constexpr (std::is_polymorphic_v<U>) {
        target.concrete = typeid(*object);
        target.mostDerived = dynamic_cast<void*>(object);
        if (const InjectionClass* own = InjectionRegistry::Find(target.concrete)) {
            target.start = own;
            target.object = target.mostDerived;
            return target;
        }
        if (auto [nearest, converted] = InjectionRegistry::FindNearest(target.concrete, typeid(U), object);
            nearest) {
            target.start = nearest;
            target.object = converted;
            return target;
        }
    } else {
        target.concrete = typeid(U);
        target.mostDerived = object;
    }
    if constexpr (InjectionAccess::IsRegistered<U>) {
        using Nearest = InjectionNearest<U>;
        target.start = InjectionRegistry::Find(typeid(Nearest));
        target.object = static_cast<Nearest*>(object);
    }
    return target;
}

}  // namespace Vant::Games::Core
