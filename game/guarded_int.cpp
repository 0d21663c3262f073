/*
 * Set draws a key and derives both other words from it; IsIntact and Value undo the XOR and
 * rebuild the checksum from the first two words to compare it with the third.
 */
#include "game/guarded_int.h"

#include <random>

namespace {

// A zero key is redrawn, because x ^ 0 is x and would store the value in plain form.
std::uint32_t NextKey() {
    static std::mt19937 engine{std::random_device{}()};
    std::uint32_t key = 0;
    while (key == 0) {
        key = static_cast<std::uint32_t>(engine());
    }
    return key;
}

}  // namespace

std::uint32_t GuardedInt::Checksum(std::uint32_t plain, std::uint32_t key) {
    // A 32-bit finaliser over value and key: any change of either word changes it.
    std::uint32_t h = plain * 0x9E3779B1u + (key ^ 0x85EBCA6Bu);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

void GuardedInt::Set(std::int32_t value) {
    const auto plain = static_cast<std::uint32_t>(value);
    _key = NextKey();
    _hidden = plain ^ _key;
    _check = Checksum(plain, _key);
}

bool GuardedInt::IsIntact() const {
    return Checksum(_hidden ^ _key, _key) == _check;
}

std::int32_t GuardedInt::Value() const {
    if (!IsIntact()) {
        return 0;
    }
    return static_cast<std::int32_t>(_hidden ^ _key);
}
