/*
 * An integer holder must give back what was written, keep no plain copy of it in its own memory
 * and notice a changed word, which the tests check by copying the object's raw bytes with memcpy.
 */
#include "game/guarded_int.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

bool HoldsPlainBytes(const GuardedInt& g, std::int32_t value) {
    unsigned char bytes[sizeof(GuardedInt)];
    std::memcpy(bytes, &g, sizeof bytes);
    // The scan moves one byte at a time, so a copy that is not aligned to four bytes is found too.
    for (std::size_t at = 0; at + sizeof value <= sizeof bytes; ++at) {
        if (std::memcmp(bytes + at, &value, sizeof value) == 0) {
            return true;
        }
    }
    return false;
}

TEST(GuardedInt, ReadsBackWhatWasSetWithoutHoldingIt) {
    for (std::int32_t v : {1, 30, -50, 123456, std::numeric_limits<std::int32_t>::max(),
                           std::numeric_limits<std::int32_t>::min()}) {
        GuardedInt g(v);
        EXPECT_EQ(g.Value(), v);
        EXPECT_TRUE(g.IsIntact());
        EXPECT_FALSE(HoldsPlainBytes(g, v)) << v;
        g.Set(v + 0);  // a new key each write
        EXPECT_EQ(g.Value(), v);
    }
    EXPECT_EQ(GuardedInt().Value(), 0);
}

TEST(GuardedInt, AChangedWordIsNoticed) {
    GuardedInt g(40);
    for (std::size_t word = 0; word < sizeof(GuardedInt) / sizeof(std::uint32_t); ++word) {
        GuardedInt copy = g;
        unsigned char bytes[sizeof(GuardedInt)];
        std::memcpy(bytes, &copy, sizeof bytes);
        // One flipped bit in any word must make the value read as 0, not as a wrong number.
        bytes[word * sizeof(std::uint32_t)] ^= 0x01;
        std::memcpy(static_cast<void*>(&copy), bytes, sizeof bytes);
        EXPECT_FALSE(copy.IsIntact()) << word;
        EXPECT_EQ(copy.Value(), 0) << word;
    }
}

}  // namespace
