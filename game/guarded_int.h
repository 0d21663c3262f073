#pragma once
// An integer that is never held in plain form in memory: it is kept XOR-ed with a random key drawn anew
// on every write, next to a keyed checksum, so a memory scanner neither finds the value nor can change it
// unnoticed. A changed word reads as 0 and IsIntact() turns false.

#include <cstdint>

class GuardedInt {
  public:
    GuardedInt() : GuardedInt(0) {}
    explicit GuardedInt(std::int32_t value) { Set(value); }

    void Set(std::int32_t value);
    std::int32_t Value() const;
    bool IsIntact() const;

  private:
    static std::uint32_t Checksum(std::uint32_t plain, std::uint32_t key);

    std::uint32_t _key = 0;
    std::uint32_t _hidden = 0;
    std::uint32_t _check = 0;
};
