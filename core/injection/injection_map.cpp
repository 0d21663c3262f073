/*
 * Keeps untyped pointers under exact type keys without owning the objects, and builds the combined
 * map of services and settings. Both lookups go through FindBinding, so an absent key comes back
 * as null, which the injector takes as unresolved.
 */
#include "core/injection/injection_map.h"

#include <stdexcept>

#include "core/injection/injection_aliases_parser.h"
#include "engine/base/format.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

using engine::Format;
using engine::TypeNames;

void InjectionMap::Add(std::type_index key, void* object, std::type_index concreteType) {
    if (_bindings.count(key) != 0) {
        throw std::runtime_error(Format("Type '{0}' is already in the injection map", TypeNames::Of(key)));
    }
    _bindings.emplace(key, Binding{object, concreteType});
}

const InjectionMap::Binding* InjectionMap::FindBinding(std::type_index key) const {
    auto it = _bindings.find(key);
    return it == _bindings.end() ? nullptr : &it->second;
}

void* InjectionMap::Find(std::type_index key) const {
    const Binding* binding = FindBinding(key);
    return binding != nullptr ? binding->object : nullptr;
}

void GenerateInjectionsMap(const std::vector<InjectionObject>& services,
                           const std::vector<InjectionObject>& settings, InjectionMap& map) {
    std::vector<InjectionObject> all;
    // An upper bound: 3 services and 2 settings of which one is none reserve 5 places and use 4.
    all.reserve(services.size() + settings.size());
    all.insert(all.end(), services.begin(), services.end());
    for (const auto& record : settings) {
        if (!record.IsNone()) {
            all.push_back(record);
        }
    }
    // One walk over the joined list lets a setting that clashes with a service raise the same
    // duplicate error.
    InjectionAliasesParser::AppendInjectionMap(all, map, true);
}

void* GetInjectionBinding(const InjectionMap& map, std::type_index type) {
    return map.Find(type);
}

}  // namespace Vant::Games::Core
