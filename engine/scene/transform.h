#pragma once
// Placement of a scene object: local position, rotation about z (degrees) and scale, relative to the
// parent. World values are derived by walking up the parents.

#include "engine/base/math.h"

namespace engine {

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    float LocalRotation() const { return _localRotation; }  // degrees about z
    void SetLocalRotation(float degrees) { _localRotation = degrees; }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    float Rotation() const;  // degrees about z, in the world
    void SetRotation(float worldDegrees);
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* Parent() const;
    SceneObject& Object() const { return _owner; }

  private:
    SceneObject& _owner;
    Vector3 _localPosition{0, 0, 0};
    float _localRotation = 0;
    Vector3 _localScale{1, 1, 1};
};

}  // namespace engine
