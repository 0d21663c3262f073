#pragma once
// Dotted full type names ("Vant.Games.Core.Services.UIService") for logs and errors: the demangled C++
// name with "::" written as ".". A type whose dotted name differs from that (one declared in a namespace
// its logs do not name) registers the name it logs under once with ENGINE_TYPE_NAME.

#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class TypeNames {
  public:
    static void Register(std::type_index type, std::string dottedName);
    // The registered name, or the demangled name with dots.
    static std::string Of(std::type_index type);
    static std::string Of(const std::type_info& info) { return Of(std::type_index(info)); }
    // The last segment of the full name ("UIService").
    static std::string ShortOf(std::type_index type);
};

template <typename T>
std::string TypeName() {
    return TypeNames::Of(typeid(T));
}

template <typename T>
std::string TypeNameOf(const T& object) {
    return TypeNames::Of(typeid(object));
}

namespace detail {
struct TypeNameRegistrar {
    TypeNameRegistrar(std::type_index type, const char* name) { TypeNames::Register(type, name); }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_TYPE_NAME_CAT2(a, b) a##b
#define ENGINE_TYPE_NAME_CAT(a, b) ENGINE_TYPE_NAME_CAT2(a, b)
// Use at namespace scope in a .cpp file: ENGINE_TYPE_NAME(Vant::Games::Core::Services::UIService,
// "Vant.Games.Core.Services.UIService");
#define ENGINE_TYPE_NAME(Type, Name)                                                                  \
    static const ::engine::detail::TypeNameRegistrar ENGINE_TYPE_NAME_CAT(engineTypeName_, __LINE__)( \
        typeid(Type), Name)
