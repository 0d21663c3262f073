#pragma once
// Turns a node clockwise, one full turn per rotation time, for as long as it lives.

#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class SceneObject;
}

class LoadingWheel : public engine::Component {
  public:
    float _rotationTime = 1;  // seconds per turn
    engine::Weak<engine::SceneObject> _wheel;

  protected:
    void OnStart() override;
};
