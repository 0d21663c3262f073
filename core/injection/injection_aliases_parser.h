#pragma once
// Enters objects in an injection map under their alias (VANT_INJECTION_ALIAS) or their own class.

#include <vector>

#include "core/injection/injection_map.h"

namespace Vant::Games::Core {

class InjectionAliasesParser {
  public:
    // For each object in order: an object whose class (or a base) names an alias is entered under the
    // alias only; otherwise, when useObjectsTypeAsDefault, under its concrete class, else skipped. Errors
    // (std::runtime_error, not InjectionException) stop the walk; the objects after the failing one stay
    // out of the map:
    //   "Alias type '{0}' is duplicated in classes '{1}' and '{2}'"  (alias, object already entered, this
    //   one) "Alias type '{0}' is not assignable from '{1}'"              (alias, this object's class) "Type
    //   '{0}' is already in the injection map"                 (two objects of one class, no alias)
    static void AppendInjectionMap(const std::vector<InjectionObject>& objects, InjectionMap& map,
                                   bool useObjectsTypeAsDefault);
    static InjectionMap GenerateInjectionMap(const std::vector<InjectionObject>& objects,
                                             bool useObjectsTypeAsDefault);
};

}  // namespace Vant::Games::Core
