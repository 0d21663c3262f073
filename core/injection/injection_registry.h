#pragma once
// What the injector knows of each class that registered its injected members (see inject.h): its own
// members in declaration order, the nearest registered base class, the alias it is entered under in the
// injection map, and how to reach it from its ancestors.

#include <cstddef>
#include <functional>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace Vant::Games::Core {

// A marked field or property: its declared type and how to store a value into it.
struct InjectableMember {
    std::type_index type;
    // self: the object as an instance of the declaring class; value: an object of `type`.
    std::function<void(void* self, void* value)> assign;
};

struct InjectionClass {
    using Cast = void* (*)(void*);

    explicit InjectionClass(std::type_index t) : type(t) {}

    std::type_index type;
    std::vector<InjectableMember> fields;      // own, in declaration order
    std::vector<InjectableMember> properties;  // own, in declaration order
    std::optional<std::type_index> next;       // nearest registered base class
    Cast toNext = nullptr;                     // this class -> next
    std::optional<std::type_index> alias;      // own or inherited alias
    Cast toAlias = nullptr;                    // this class -> alias; none when the alias is not a base
    // From each polymorphic ancestor (object seen as that ancestor) to this class, or none when the object
    // is not an instance of this class.
    std::vector<std::pair<std::type_index, Cast>> downcasts;
    std::size_t depth = 1;  // registered classes from here to the root, this one included
};

class InjectionRegistry {
  public:
    static void Add(InjectionClass entry);
    static const InjectionClass* Find(std::type_index type);
    // For an object of an unregistered class `concrete`, seen through `staticType` at `object`: the most
    // derived registered class that lists staticType among its ancestors and that the object is an
    // instance of, and the object converted to it; {nullptr, nullptr} when there is none.
    static std::pair<const InjectionClass*, void*> FindNearest(std::type_index concrete,
                                                               std::type_index staticType, void* object);
};

}  // namespace Vant::Games::Core
