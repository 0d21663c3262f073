/*
 * Measures distances to simple shapes and builds the rounded rectangle texture from one of them,
 * drawing it only when the current Runtime's cache has none for the same whole-pixel width, height
 * and radius.
 */
#include "engine/ui/ui_shapes.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/scene/runtime.h"

namespace engine::ui_shapes {

namespace {
struct RoundedRects {
    explicit RoundedRects(Runtime&) {}
    std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>> made;
};
}  // namespace

// For a 10 x 6 box with radius 2, the point (9, 5) gives qx = 1 and qy = 1, so 1.41 - 2 = -0.59:
// just inside the corner.
float RoundedBoxDistance(float x, float y, float w, float h, float radius) {
    float qx = std::fabs(x - w / 2) - (w / 2 - radius);
    float qy = std::fabs(y - h / 2) - (h / 2 - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    // Clamped so that a point past either end measures to that end; a and b must differ, as their
    // squared distance is the divisor.
    float t = Clamp01(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y));
    return Vector2::Distance(p, a + ab * t);
}

std::shared_ptr<Texture> RoundedRect(Vector2 size, float radius) {
    int w = std::max(4, static_cast<int>(std::lround(size.x / 2)));
    int h = std::max(4, static_cast<int>(std::lround(size.y / 2)));
    // Size 100 x 40 with radius 12 gives 50 x 20 and 6. Sides of at least 4 keep the upper limit
    // at 2 or more, never below the lower limit of 1.
    int r = std::clamp(static_cast<int>(std::lround(radius / 2)), 1, std::min(w, h) / 2);
    auto& slot = Runtime::Current().Extension<RoundedRects>().made[{w, h, r}];
    if (!slot) {
        const auto fw = static_cast<float>(w), fh = static_cast<float>(h), fr = static_cast<float>(r);
        slot = FromDistance(w, h, [=](float x, float y) { return RoundedBoxDistance(x, y, fw, fh, fr); });
    }
    return slot;
}

}  // namespace engine::ui_shapes
