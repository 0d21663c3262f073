/*
 * Holds the process-wide table of registered classes and answers which one describes a given
 * object. Find matches a type exactly; FindNearest serves objects of unregistered classes by
 * trying the downcasts of the registered ones and remembering the choice. One mutex guards both
 * tables, and since entries are not removed or altered after insertion, the pointers handed out
 * stay usable once it is released.
 */
#include "core/injection/injection_registry.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, InjectionClass> classes;  // node based: entries never move
    // (concrete, static type) -> chosen class, or none; filled by FindNearest.
    std::map<std::pair<std::type_index, std::type_index>, const InjectionClass*> nearest;
};
// Built on first use, so registrations that run during static initialization find it ready in
// whatever order they come.
Registry& Reg() {
    static Registry r;
    return r;
}
InjectionClass::Cast DowncastFrom(const InjectionClass& c, std::type_index ancestor) {
    for (const auto& [type, cast] : c.downcasts) {
        if (type == ancestor) {
            return cast;
        }
    }
    return nullptr;
}
}  // namespace

void InjectionRegistry::Add(InjectionClass entry) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    const std::type_index type = entry.type;
    // On a repeated type emplace keeps the first entry, and the second is dropped.
    if (!r.classes.emplace(type, std::move(entry)).second) {
        engine::Log::Error("Injection members of '" + engine::TypeNames::Of(type) + "' are registered twice");
    }
    // A new class may be a closer match than a remembered one, or the first match for a remembered
    // none.
    r.nearest.clear();
}

const InjectionClass* InjectionRegistry::Find(std::type_index type) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(type);
    return it == r.classes.end() ? nullptr : &it->second;
}

std::pair<const InjectionClass*, void*> InjectionRegistry::FindNearest(std::type_index concrete,
                                                                       std::type_index staticType,
                                                                       void* object) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    const auto key = std::make_pair(concrete, staticType);
    auto cached = r.nearest.find(key);
    if (cached == r.nearest.end()) {
        const InjectionClass* best = nullptr;
        for (const auto& [type, c] : r.classes) {
            InjectionClass::Cast cast = DowncastFrom(c, staticType);
            // The map has no useful order, so depth decides: of matches with depths 1 and 3, the 3
            // wins whichever is met first.
            if (cast != nullptr && (best == nullptr || c.depth > best->depth) && cast(object) != nullptr) {
                best = &c;
            }
        }
        cached = r.nearest.emplace(key, best).first;
    }
    const InjectionClass* chosen = cached->second;
    if (chosen == nullptr) {
        return {nullptr, nullptr};
    }
    // The cast runs again for each object, because the cache remembers the class and not a
    // converted pointer.
    return {chosen, DowncastFrom(*chosen, staticType)(object)};
}

}  // namespace Vant::Games::Core
