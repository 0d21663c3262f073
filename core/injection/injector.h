#pragma once
// Fills the marked members of objects (see inject.h) from a resolver, usually an injection map.
//
//   InjectionMap map = InjectionAliasesParser::GenerateInjectionMap({&ui, &settings}, true);
//   Injector injector(map.Resolver());
//   injector.InjectFields(&screen, true);       // or InjectProperties, or Inject (properties, then fields)
//
// For each member in order (own members first, then each registered base class's, nearest first) the
// resolver is asked for the member's declared type. When it has nothing, the injection of the object ends
// with InjectionException "Injection Error: Can't inject '<member type>' into '<object class>'", whose
// inner error is "Could not resolve value for type: <member type>"; the members before it keep their new
// values and the members after it are left as they were. With shouldThrowException false such a member is
// skipped instead. The member lists are computed once per concrete class and cached.

#include <cstddef>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/injection/injection_exception.h"
#include "core/injection/injection_map.h"
#include "core/injection/injection_target.h"

namespace Vant::Games::Core {

class Injector {
  public:
    explicit Injector(MappingResolverDelegate mappingResolver)
        : _mappingResolver(std::move(mappingResolver)) {}

    template <typename T>
    void InjectFields(T* instance, bool shouldThrowException) {
        InjectFields(InjectionTargetOf(instance), shouldThrowException);
    }
    template <typename T>
    void InjectProperties(T* instance, bool shouldThrowException) {
        InjectProperties(InjectionTargetOf(instance), shouldThrowException);
    }
    template <typename T>
    void Inject(T* instance, bool shouldThrowException) {
        const InjectionTarget target = InjectionTargetOf(instance);
        InjectProperties(target, shouldThrowException);
        InjectFields(target, shouldThrowException);
    }

    void InjectFields(const InjectionTarget& target, bool shouldThrowException);
    void InjectProperties(const InjectionTarget& target, bool shouldThrowException);

    // How many member searches ran: one per concrete class and member kind, the rest come from the caches.
    std::size_t SearchCount() const { return _searchCount; }

  private:
    struct CachedMember {
        const InjectableMember* member;
        std::size_t owner;  // steps from the start class up to the class declaring the member
    };
    struct CacheEntry {
        const InjectionClass* start;
        std::optional<std::vector<CachedMember>> members;  // none: the class has no such members
    };
    using Cache = std::unordered_map<std::type_index, CacheEntry>;

    const std::optional<std::vector<CachedMember>>& MembersOf(Cache& cache, const InjectionTarget& target,
                                                              bool fields);
    void InjectMembers(Cache& cache, const InjectionTarget& target, bool fields, bool shouldThrowException);

    Cache _cachedFieldsForType;
    Cache _cachedPropertiesForType;
    MappingResolverDelegate _mappingResolver;
    std::size_t _searchCount = 0;
};

}  // namespace Vant::Games::Core
