#pragma once
// A 2D affine map (rotation, scale, translation): x' = a x + c y + tx, y' = b x + d y + ty. Used to carry
// points from an object's local space to world units or screen pixels without walking parents per point.

#include <algorithm>
#include <cmath>

#include "engine/base/math.h"

namespace engine {

struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2D Identity() { return {}; }
    static Affine2D Translation(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2D Scaling(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Translate * rotate (degrees, counter-clockwise) * scale: the order a transform applies its parts.
    static Affine2D FromTrs(Vector2 position, float degrees, Vector2 scale) {
        float r = degrees * kDeg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The axis-aligned bounds of a transformed rectangle.
    Rect ApplyBounds(const Rect& r) const {
        Vector2 c0 = Apply(r.Min()), c1 = Apply({r.XMin(), r.YMax()}), c2 = Apply(r.Max()),
                c3 = Apply({r.XMax(), r.YMin()});
        return Rect::MinMax(std::min({c0.x, c1.x, c2.x, c3.x}), std::min({c0.y, c1.y, c2.y, c3.y}),
                            std::max({c0.x, c1.x, c2.x, c3.x}), std::max({c0.y, c1.y, c2.y, c3.y}));
    }
    // this * o: applies o first.
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // The inverse map; a degenerate map (zero scale) inverts to one that sends everything to the origin.
    Affine2D Inverse() const {
        float det = Determinant();
        if (det == 0) {
            return {0, 0, 0, 0, 0, 0};
        }
        float id = 1 / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // No rotation or shear: the map keeps rectangles axis-aligned.
    bool IsAxisAligned() const { return b == 0 && c == 0; }
};

}  // namespace engine
