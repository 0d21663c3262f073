/*
 * Turns hex colour text into a Color; the length is checked before any digit is read, and the
 * caller's colour is written only once every digit has passed.
 */
#include "engine/base/math.h"

#include <cstring>

namespace engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
}  // namespace

bool Color::FromHex(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#') {
        return false;
    }
    std::size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) {
        return false;
    }
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0,
    // 255.
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(text[1 + i * 2]);
        int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        v[i] = hi * 16 + lo;
    }
    out = FromBytes(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace engine
