#pragma once
// SHA-256, enough to derive identifiers that do not reveal what they were made from.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Sha256 {
  public:
    static std::array<std::uint8_t, 32> Digest(std::string_view data);
    // Lower-case hex of the digest.
    static std::string Hex(std::string_view data);
};

}  // namespace engine
