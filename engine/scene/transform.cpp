/*
 * Converts between local and world placement by recursion up the parents. Nothing is cached, so a
 * change to an ancestor shows in the next read.
 */
#include "engine/scene/transform.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// Turns about z only: (1, 0) by 90 degrees becomes (0, 1).
Vector3 Rotate(Vector3 v, float degrees) {
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Transform* Transform::Parent() const {
    SceneObject* p = _owner.Parent();
    return p ? &p->GetTransform() : nullptr;
}

// Scales, rotates, then shifts: (1, 0, 0) with scale 2, rotation 90 and position (5, 0, 0) gives
// (5, 2, 0) in the parent.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 scaled{local.x * _localScale.x, local.y * _localScale.y, local.z * _localScale.z};
    Vector3 inParent = Rotate(scaled, _localRotation) + _localPosition;
    const Transform* p = Parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* p = Parent();
    // Undoes the outermost parent first, the reverse of TransformPoint.
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    Vector3 v = Rotate(inParent - _localPosition, -_localRotation);
    // A zero scale has no inverse, so that axis gives 0.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(v.x, _localScale.x), safeDiv(v.y, _localScale.y), safeDiv(v.z, _localScale.z)};
}

Vector3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = Parent();
    _localPosition = p ? p->InverseTransformPoint(world) : world;
}

float Transform::Rotation() const {
    const Transform* p = Parent();
    // Angles add up without wrapping: 350 and 20 give 370.
    return p ? p->Rotation() + _localRotation : _localRotation;
}

void Transform::SetRotation(float worldDegrees) {
    const Transform* p = Parent();
    _localRotation = p ? worldDegrees - p->Rotation() : worldDegrees;
}

Vector3 Transform::LossyScale() const {
    const Transform* p = Parent();
    if (!p) {
        return _localScale;
    }
    Vector3 ps = p->LossyScale();
    // Multiplies axis by axis and leaves rotation out.
    return {ps.x * _localScale.x, ps.y * _localScale.y, ps.z * _localScale.z};
}

}  // namespace engine
