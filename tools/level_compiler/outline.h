#pragma once
// Hit polygons traced from an item's picture: the outer edge of its opaque pixels, grown a little so thin
// gaps between parts close, then simplified.

#include <cstdint>
#include <vector>

#include "engine/base/math.h"

namespace levelc {

// A coverage mask, one byte per pixel (non-zero = covered), rows from the top.
struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bits;
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               bits[static_cast<std::size_t>(y) * width + x] != 0;
    }
};

struct OutlineResult {
    std::vector<engine::Vector2> polygon;  // pixels of the mask, x right, y down
    double tracedShare = 1;                // share of the covered pixels inside the traced part
};

// The outer boundary of the largest connected part of `mask`, traced on cells of `cell` pixels after
// growing the covered cells by `grow` pixels, and simplified so no point moves more than `tolerance`
// pixels. Empty when nothing is covered.
OutlineResult TraceOutline(const Mask& mask, int cell, float grow, float tolerance);

// Whether `p` lies inside the polygon (even-odd rule), as the game's polygon hit shape decides.
bool Contains(const std::vector<engine::Vector2>& polygon, engine::Vector2 p);

// Douglas-Peucker on a closed ring.
std::vector<engine::Vector2> SimplifyRing(const std::vector<engine::Vector2>& ring, float tolerance);

}  // namespace levelc
