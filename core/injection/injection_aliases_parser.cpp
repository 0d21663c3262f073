/*
 * Turns a list of objects into map entries, each keyed by its alias or by its own class. Whether
 * an alias applies is decided by the class found in the object's InjectionTarget, and the pointer
 * is converted to the key type before it is stored. GenerateInjectionMap is the same walk over a
 * fresh map, so an error there leaves the caller with no map at all.
 */
#include "core/injection/injection_aliases_parser.h"

#include <stdexcept>

#include "engine/base/format.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

using engine::Format;
using engine::TypeNames;

void InjectionAliasesParser::AppendInjectionMap(const std::vector<InjectionObject>& objects,
                                                InjectionMap& map, bool useObjectsTypeAsDefault) {
    for (const auto& item : objects) {
        if (item.IsNone()) {
            continue;
        }
        const InjectionTarget& target = item.Target();
        const InjectionClass* cls = target.start;
        if (cls != nullptr && cls->alias) {
            const std::type_index alias = *cls->alias;
            if (cls->toAlias == nullptr) {
                throw std::runtime_error(Format("Alias type '{0}' is not assignable from '{1}'",
                                                TypeNames::Of(alias), TypeNames::Of(target.concrete)));
            }
            // Checked before Add, whose own duplicate error knows just the key, so that the
            // message can name both classes.
            if (const InjectionMap::Binding* existing = map.FindBinding(alias)) {
                throw std::runtime_error(Format("Alias type '{0}' is duplicated in classes '{1}' and '{2}'",
                                                TypeNames::Of(alias), TypeNames::Of(existing->concreteType),
                                                TypeNames::Of(target.concrete)));
            }
            map.Add(alias, cls->toAlias(target.object), target.concrete);
        } else if (useObjectsTypeAsDefault) {
            // mostDerived, not object: the key is the concrete class, while object may point to a
            // registered base part at another address.
            map.Add(target.concrete, target.mostDerived, target.concrete);
        }
    }
}

InjectionMap InjectionAliasesParser::GenerateInjectionMap(const std::vector<InjectionObject>& objects,
                                                          bool useObjectsTypeAsDefault) {
    InjectionMap map;
    AppendInjectionMap(objects, map, useObjectsTypeAsDefault);
    return map;
}

}  // namespace Vant::Games::Core
