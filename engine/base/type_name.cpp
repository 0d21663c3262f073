/*
 * Turns C++ types into dotted names: a name registered for the type wins, otherwise the demangled
 * name is rebuilt on each call. The registry is shared by the whole process, and its mutex guards
 * both registration and lookup.
 */
#include "engine/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::string> names;
};
Registry& Reg() {
    // Built on first use, so registrars that run during static initialisation of other source
    // files find it ready.
    static Registry r;
    return r;
}

std::string Demangled(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> raw(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                               std::free);
    std::string name = status == 0 && raw ? std::string(raw.get()) : std::string(type.name());
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}
}  // namespace

void TypeNames::Register(std::type_index type, std::string dottedName) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    r.names[type] = std::move(dottedName);
}

std::string TypeNames::Of(std::type_index type) {
    auto& r = Reg();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.names.find(type);
        if (it != r.names.end()) {
            return it->second;
        }
    }
    return Demangled(type);
}

std::string TypeNames::ShortOf(std::type_index type) {
    std::string full = Of(type);
    auto lt = full.find('<');
    // Searching back from the first '<' skips dots inside template arguments: "A.Box<B.C>" gives
    // "Box<B.C>", not "C>".
    auto dot = full.rfind('.', lt == std::string::npos ? std::string::npos : lt);
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

}  // namespace engine
