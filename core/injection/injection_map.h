#pragma once
// The injection map: one object per type, keys compared by exact type. Each object is stored already
// converted to its key type, so a lookup hands back a pointer that is right for that type even under
// multiple inheritance.

#include <cstddef>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/injection/injection_target.h"
#include "engine/base/delegate.h"

namespace Vant::Games::Core {

// Source of injected values: a type in, an object of that type (or none) out.
using MappingResolverDelegate = engine::Delegate<void*(std::type_index)>;

class InjectionMap {
  public:
    struct Binding {
        void* object;                  // converted to the key type
        std::type_index concreteType;  // the object's class, for messages
    };

    // Enters `object` (already converted to `key`); a key already present raises the duplicate-key error
    // "Type '<key>' is already in the injection map" and changes nothing.
    void Add(std::type_index key, void* object, std::type_index concreteType);
    template <typename T>
    void Add(T* object) {
        Add(typeid(T), const_cast<std::remove_const_t<T>*>(object), InjectionTargetOf(object).concrete);
    }

    const Binding* FindBinding(std::type_index key) const;
    void* Find(std::type_index key) const;
    template <typename T>
    T* Get() const {
        return static_cast<T*>(Find(typeid(T)));
    }
    bool Contains(std::type_index key) const { return _bindings.count(key) != 0; }
    std::size_t Size() const { return _bindings.size(); }

    // A resolver reading this map; the map must outlive it.
    MappingResolverDelegate Resolver() const {
        return MappingResolverDelegate::Bind<&InjectionMap::Find>(this);
    }

  private:
    std::unordered_map<std::type_index, Binding> _bindings;
};

// An object handed to the map builder: a service, a settings record, anything polymorphic. Made from any
// pointer to it; a null pointer is "none" and is skipped.
class InjectionObject {
  public:
    template <typename T>
    InjectionObject(T* object) {  // NOLINT(google-explicit-constructor): lists of mixed objects read best
        static_assert(std::is_polymorphic_v<std::remove_const_t<T>>, "map objects are polymorphic");
        if (object != nullptr) {
            _target = InjectionTargetOf(object);
        }
    }
    bool IsNone() const { return _target.mostDerived == nullptr; }
    const InjectionTarget& Target() const { return _target; }

  private:
    InjectionTarget _target;
};

// The host's map building: the services in their registry order, then the settings records that are not
// none, each service under its alias and each record under its own class. Raises the errors of
// InjectionAliasesParser::AppendInjectionMap.
void GenerateInjectionsMap(const std::vector<InjectionObject>& services,
                           const std::vector<InjectionObject>& settings, InjectionMap& map);

// The map's entry for exactly `type`, or none.
void* GetInjectionBinding(const InjectionMap& map, std::type_index type);

}  // namespace Vant::Games::Core
