#pragma once
// Names of enum values for logs, from one table per enum written beside it:
//   constexpr EnumName<StoreState> STORE_STATE_NAMES[] = {{StoreState::Closed, "Closed"}, ...};
//   return NameOf(state, STORE_STATE_NAMES);
// A value missing from the table (a cast from bad data) reads as `fallback`.

#include <cstddef>

namespace engine {

template <typename E>
struct EnumName {
    E value;
    const char* name;
};

template <typename E, std::size_t N>
constexpr const char* NameOf(E value, const EnumName<E> (&table)[N], const char* fallback = "Unknown") {
    for (const auto& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return fallback;
}

}  // namespace engine
