#pragma once
// The identity of a signal type as the broker's type-erased operations see it: the C++ type, a small
// dense number (so a broker can find a type's entries by index instead of hashing) and how to make the
// entry set of that type.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "core/notifier_set.h"

namespace Vant::Games::Core {

class SignalType {
  public:
    using SetFactory = std::unique_ptr<NotifierSetBase> (*)();

    template <typename T>
    static const SignalType& Of() {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "a signal type is a plain record type");
        static const SignalType type(typeid(T), NextId(), &MakeSet<T>);
        return type;
    }

    std::type_index Type() const { return _type; }
    std::size_t Id() const { return _id; }
    std::unique_ptr<NotifierSetBase> CreateSet() const { return _createSet(); }

    SignalType(const SignalType&) = delete;
    SignalType& operator=(const SignalType&) = delete;

  private:
    SignalType(std::type_index type, std::size_t id, SetFactory createSet)
        : _type(type), _id(id), _createSet(createSet) {}

    static std::size_t NextId();
    template <typename T>
    static std::unique_ptr<NotifierSetBase> MakeSet() {
        return std::make_unique<NotifierSet<T>>();
    }

    std::type_index _type;
    std::size_t _id;
    SetFactory _createSet;
};

}  // namespace Vant::Games::Core
