/*
 * Fills an object's members by walking its chain of registered classes and asking the resolver for
 * each declared type. MembersOf flattens the chain into one list per concrete class, with separate
 * caches for fields and properties. InjectMembers then converts the object to each declaring class
 * as its members come up, and assigns the resolved values.
 */
#include "core/injection/injector.h"

#include "engine/base/format.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

using engine::TypeNames;

namespace {
const InjectionClass* NextOf(const InjectionClass& c) {
    return c.next ? InjectionRegistry::Find(*c.next) : nullptr;
}
}  // namespace

void Injector::InjectFields(const InjectionTarget& target, bool shouldThrowException) {
    InjectMembers(_cachedFieldsForType, target, true, shouldThrowException);
}

void Injector::InjectProperties(const InjectionTarget& target, bool shouldThrowException) {
    InjectMembers(_cachedPropertiesForType, target, false, shouldThrowException);
}

const std::optional<std::vector<Injector::CachedMember>>& Injector::MembersOf(Cache& cache,
                                                                              const InjectionTarget& target,
                                                                              bool fields) {
    auto it = cache.find(target.concrete);
    // The same concrete class can arrive with another start class, through a different static type
    // or a later registration; owner steps count from start, so such a list is rebuilt.
    if (it != cache.end() && it->second.start == target.start) {
        return it->second.members;
    }
    ++_searchCount;
    std::vector<CachedMember> found;
    std::size_t owner = 0;
    // With no start class the loop doesn't run, and the empty result is cached as none. The stored
    // member pointers rely on registry entries staying in place.
    for (const InjectionClass* c = target.start; c != nullptr; c = NextOf(*c), ++owner) {
        for (const auto& member : fields ? c->fields : c->properties) {
            found.push_back({&member, owner});
        }
    }
    CacheEntry entry{target.start, std::nullopt};
    if (!found.empty()) {
        entry.members = std::move(found);
    }
    return cache.insert_or_assign(target.concrete, std::move(entry)).first->second.members;
}

void Injector::InjectMembers(Cache& cache, const InjectionTarget& target, bool fields,
                             bool shouldThrowException) {
    const auto& members = MembersOf(cache, target, fields);
    if (!members) {
        return;
    }
    // The object as an instance of each class of its chain, computed as far as the members need.
    std::vector<void*> asClass{target.object};
    // The class that asClass.back() points to; both advance together.
    const InjectionClass* last = target.start;
    for (const CachedMember& cached : *members) {
        // Owners never decrease along the list but may skip classes without members: if the first
        // member has owner 2, two conversions run and asClass grows from 1 to 3.
        while (asClass.size() <= cached.owner) {
            asClass.push_back(last->toNext(asClass.back()));
            last = NextOf(*last);
        }
        const std::type_index type = cached.member->type;
        // Covers the resolver and assign as well as the missing value, so an error from any of
        // them is wrapped, or dropped when shouldThrowException is false.
        try {
            void* value = _mappingResolver ? _mappingResolver(type) : nullptr;
            if (value == nullptr) {
                throw InjectionException("Could not resolve value for type: " + TypeNames::Of(type));
            }
            cached.member->assign(asClass[cached.owner], value);
        } catch (...) {
            if (shouldThrowException) {
                throw InjectionException(engine::Format("Injection Error: Can't inject '{0}' into '{1}'",
                                                        TypeNames::Of(type), TypeNames::Of(target.concrete)),
                                         std::current_exception());
            }
        }
    }
}

}  // namespace Vant::Games::Core
