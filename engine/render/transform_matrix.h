#pragma once
// Affine maps of a transform: its local part and the whole chain up to the top level (the xy plane only).

#include "engine/render/affine2d.h"
#include "engine/scene/transform.h"

namespace engine {

inline Affine2D LocalMatrix(const Transform& t) {
    Vector3 p = t.LocalPosition();
    Vector3 s = t.LocalScale();
    return Affine2D::FromTrs({p.x, p.y}, t.LocalRotation(), {s.x, s.y});
}

inline Affine2D WorldMatrix(const Transform& t) {
    Affine2D m = LocalMatrix(t);
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        m = LocalMatrix(*p) * m;
    }
    return m;
}

}  // namespace engine
