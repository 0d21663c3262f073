#pragma once
// A polygon in its object's local space (world units before the transform) that answers whether a world
// point lies inside. A disabled shape contains nothing.

#include <vector>

#include "engine/base/math.h"
#include "engine/input/tap_hit_test.h"
#include "engine/scene/component.h"

namespace engine {

class PolygonHitShape : public Component, public ITapHitTest {
  public:
    // Tap selection: the shape itself; its sprite's sorting order decides between overlapping shapes.
    bool HitTest(Vector2 world) const override { return OverlapPoint(world); }
    bool HitTestEnabled() const override { return IsActiveAndEnabled(); }
    int HitTestOrder() const override;

    const std::vector<Vector2>& Points() const { return _points; }
    void SetPoints(std::vector<Vector2> points) { _points = std::move(points); }
    Vector2 Offset() const { return _offset; }
    void SetOffset(Vector2 o) { _offset = o; }

    // True when the shape is enabled, its object active, and `world` (z ignored) is inside the polygon.
    // Points on an edge count as inside. Fewer than three points contain nothing.
    bool OverlapPoint(Vector2 world) const;
    // Pure polygon test in local space (even-odd rule).
    static bool Contains(const std::vector<Vector2>& polygon, Vector2 p);
    // World-space bounds of the polygon.
    Rect WorldBounds() const;

  private:
    std::vector<Vector2> _points;
    Vector2 _offset;
};

}  // namespace engine
