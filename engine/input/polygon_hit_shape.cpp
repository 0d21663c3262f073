/*
 * Hit tests carry the world point back into local space through the inverse transform and then
 * subtract the offset, so the stored points need no conversion. Bounds go the other way: offset
 * first, then transform.
 */
#include "engine/input/polygon_hit_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/render/transform_matrix.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
    constexpr float kEpsilon = 1e-5f;
    Vector2 ab = b - a, ap = p - a;
    float cross = ab.x * ap.y - ab.y * ap.x;
    float len = ab.Length();
    // The cross product equals the distance from the line times the segment's length, so scaling
    // the tolerance by the length keeps it near 1e-5 units. Segments shorter than 1 use 1.
    if (std::fabs(cross) > kEpsilon * std::max(1.0f, len)) {
        return false;
    }
    float dot = Vector2::Dot(ap, ab);
    return dot >= -kEpsilon && dot <= Vector2::Dot(ab, ab) + kEpsilon;
}
}  // namespace

bool PolygonHitShape::Contains(const std::vector<Vector2>& polygon, Vector2 p) {
    std::size_t n = polygon.size();
    if (n < 3) {
        return false;
    }
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Vector2 a = polygon[i], b = polygon[j];
        if (OnSegment(a, b, p)) {
            return true;
        }
        // An end level with p counts as below, so a vertex shared by two edges is not counted
        // twice, and b.y - a.y cannot be zero here.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
            // Only crossings to the right of p flip the result: in a square from (0, 0) to (4, 4),
            // p = (1, 1) has one, at x = 4, and is inside.
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool PolygonHitShape::OverlapPoint(Vector2 world) const {
    if (!IsActiveAndEnabled()) {
        return false;
    }
    Affine2D m = WorldMatrix(GetTransform());
    if (m.Determinant() == 0) {
        return false;  // collapsed to a line or a point
    }
    return Contains(_points, m.Inverse().Apply(world) - _offset);
}

Rect PolygonHitShape::WorldBounds() const {
    if (_points.empty()) {
        return {};
    }
    Affine2D m = WorldMatrix(GetTransform());
    Vector2 first = m.Apply(_points[0] + _offset);
    float x0 = first.x, x1 = first.x, y0 = first.y, y1 = first.y;
    for (Vector2 p : _points) {
        Vector2 w = m.Apply(p + _offset);
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
        y0 = std::min(y0, w.y);
        y1 = std::max(y1, w.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

int PolygonHitShape::HitTestOrder() const {
    const SpriteRenderer* sprite = GetComponent<SpriteRenderer>();
    return sprite ? sprite->SortingOrder() : 0;
}

}  // namespace engine
