#pragma once
// Marks for injection, without run-time reflection.
//
// A class lists its injected members once, in declaration order, and names its base class; the injector
// then fills the class's own members first, then each registered base class's, nearest first. Fields are
// pointers (`IUIService* _uiService`); a property is a setter taking a pointer (`void
// SetAudio(IAudioService*)`). Members of any access may be listed. A class that is entered in the injection
// map under an interface names it with VANT_INJECTION_ALIAS; subclasses inherit it.
//
//   class UIService : public Service, public IUIService {
//       VANT_INJECTION_ALIAS(IUIService);
//       VANT_INJECT(UIService, Service, &UIService::_settings, &UIService::SetLocale);
//       const UISystemSettings* _settings = nullptr;   // field
//       void SetLocale(ILocaleService* locale);         // property
//       ...
//   };
//   class FinishDialog : public BaseViewController {
//       VANT_INJECT(FinishDialog, BaseViewController, &FinishDialog::_ads);  // own members only
//       IAdsService* _ads = nullptr;
//   };
//
// Rules of use:
// - Put the macros in the class body, at namespace scope (not in a local class, not in a class template);
//   any access section will do, the injector reaches what they declare through a friend. A class with an
//   alias must also register with VANT_INJECT: the alias is read by the registration.
// - The base named may be a class without registration, or `void` for none. A class without marked
//   members needs no registration; its objects get the members of their nearest registered ancestor,
//   found at run time from the pointer the object is injected through. Register the root classes that
//   injection goes through (the scene behaviour base, the service base; with no members:
//   `VANT_INJECT(DIBehaviour, Behaviour)`), so that every chain of registrations reaches them.
// - List only the class's own members (a member of a base class is listed by the base).

#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "core/injection/injection_registry.h"

#define VANT_INJECT(Self, Base, ...)                                                              \
    friend struct ::Vant::Games::Core::InjectionAccess;                                           \
    using VantInjectionSelf = Self;                                                               \
    using VantInjectionBase = Base;                                                               \
    static void VantDeclareInjections(::Vant::Games::Core::InjectionMembers<Self>& vantMembers) { \
        vantMembers.Add(__VA_ARGS__);                                                             \
    }                                                                                             \
    static inline const bool _vantInjectionRegistered =                                           \
        ::Vant::Games::Core::RegisterInjectableClass<Self, Base>()

#define VANT_INJECTION_ALIAS(AliasType) using VantInjectionAlias = AliasType

namespace Vant::Games::Core {

template <typename C>
class InjectionMembers;

// The one door to the helpers the macros declare (they may be private). The types are reached through
// function declarations because access is then checked here, where it is granted.
struct InjectionAccess {
    // True when T or one of its bases is registered.
    template <typename T>
    static constexpr bool IsRegistered = requires {
        typename T::VantInjectionSelf;
    };
    template <typename T>
    static auto NearestOf() -> std::type_identity<typename T::VantInjectionSelf>;
    template <typename T>
    static auto BaseOf() -> std::type_identity<typename T::VantInjectionBase>;
    template <typename T>
    static constexpr bool HasAlias = requires {
        typename T::VantInjectionAlias;
    };
    template <typename T>
    static auto AliasOf() -> std::type_identity<typename T::VantInjectionAlias>;
    template <typename T>
    static void Declare(InjectionMembers<T>& members) {
        T::VantDeclareInjections(members);
    }
};

// T itself when registered, else its nearest registered base.
template <typename T>
using InjectionNearest = typename decltype(InjectionAccess::NearestOf<T>())::type;
template <typename T>
using InjectionBase = typename decltype(InjectionAccess::BaseOf<T>())::type;
template <typename T>
using InjectionAliasOf = typename decltype(InjectionAccess::AliasOf<T>())::type;

template <typename C>
class InjectionMembers {
  public:
    explicit InjectionMembers(InjectionClass& entry) : _entry(entry) {}

    template <typename... Members>
    void Add(Members... members) {
        (AddOne(members), ...);
    }

  private:
    template <typename M, typename Owner>
    void AddOne(M* Owner::*field) {
        static_assert(std::is_same_v<Owner, C>, "list only the class's own members");
        _entry.fields.push_back({typeid(M), [field](void* self, void* value) {
                                     static_cast<C*>(self)->*field = static_cast<M*>(value);
                                 }});
    }
    template <typename M, typename Owner>
    void AddOne(void (Owner::*setter)(M*)) {
        static_assert(std::is_same_v<Owner, C>, "list only the class's own members");
        _entry.properties.push_back({typeid(M), [setter](void* self, void* value) {
                                         (static_cast<C*>(self)->*setter)(static_cast<M*>(value));
                                     }});
    }
    template <typename M, typename Owner>
    void AddOne(void (Owner::*setter)(M*) noexcept) {
        static_assert(std::is_same_v<Owner, C>, "list only the class's own members");
        _entry.properties.push_back({typeid(M), [setter](void* self, void* value) {
                                         (static_cast<C*>(self)->*setter)(static_cast<M*>(value));
                                     }});
    }

    InjectionClass& _entry;
};

namespace detail {

template <typename From, typename To>
void* Upcast(void* object) {
    return static_cast<To*>(static_cast<From*>(object));
}

template <typename To, typename From>
void* Downcast(void* object) {
    return dynamic_cast<To*>(static_cast<From*>(object));
}

template <typename T>
constexpr bool IsRegisteredItself() {
    if constexpr (InjectionAccess::IsRegistered<T>) {
        return std::is_same_v<InjectionNearest<T>, T>;
    } else {
        return false;
    }
}

template <typename T>
constexpr std::size_t Depth() {
    if constexpr (std::is_void_v<T> || !InjectionAccess::IsRegistered<T>) {
        return 0;
    } else if constexpr (!IsRegisteredItself<T>()) {
        return Depth<InjectionNearest<T>>();
    } else {
        return 1 + Depth<InjectionBase<T>>();
    }
}

// Records how to reach R from A and from every ancestor of A that the registrations know of.
template <typename R, typename A>
void AddDowncasts(InjectionClass& entry) {
    if constexpr (!std::is_void_v<A>) {
        if constexpr (std::is_polymorphic_v<A>) {
            entry.downcasts.emplace_back(typeid(A), &Downcast<R, A>);
        }
        if constexpr (IsRegisteredItself<A>()) {
            AddDowncasts<R, InjectionBase<A>>(entry);
        } else if constexpr (InjectionAccess::IsRegistered<A>) {
            AddDowncasts<R, InjectionNearest<A>>(entry);
        }
    }
}

}  // namespace detail

template <typename Self, typename Base>
bool RegisterInjectableClass() {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, Self>,
                  "the base named is not a base class");
    InjectionClass entry(typeid(Self));
    InjectionMembers<Self> members(entry);
    InjectionAccess::Declare<Self>(members);
    entry.depth = detail::Depth<Self>();
    if constexpr (!std::is_void_v<Base>) {
        if constexpr (InjectionAccess::IsRegistered<Base>) {
            using Next = InjectionNearest<Base>;
            entry.next = std::type_index(typeid(Next));
            entry.toNext = &detail::Upcast<Self, Next>;
        }
        if constexpr (std::is_polymorphic_v<Self>) {
            detail::AddDowncasts<Self, Base>(entry);
        }
    }
    if constexpr (InjectionAccess::HasAlias<Self>) {
        using Alias = InjectionAliasOf<Self>;
        entry.alias = std::type_index(typeid(Alias));
        if constexpr (std::is_convertible_v<Self*, Alias*>) {
            entry.toAlias = &detail::Upcast<Self, Alias>;
        }
    }
    InjectionRegistry::Add(std::move(entry));
    return true;
}

}  // namespace Vant::Games::Core
