#pragma once
// What tap selection asks of a hit shape on the object of a tap-selectable marker. A shape component
// (for instance a polygon hit shape) implements it next to its Component base; the marker finds it with
// GetComponent<ITapHitTest>().

#include "engine/base/math.h"

namespace engine {

class ITapHitTest {
  public:
    virtual ~ITapHitTest() = default;
    // Whether the world point (z ignored) lies inside the shape.
    virtual bool HitTest(Vector2 world) const = 0;
    // A disabled shape is never hit (a found item switches its shape off).
    virtual bool HitTestEnabled() const = 0;
    // When several shapes are hit, the highest order wins (ties: the one later in the hierarchy, which
    // draws on top). A sprite's sorting order is a good answer.
    virtual int HitTestOrder() const { return 0; }
};

}  // namespace engine
