#pragma once
// Sizes of what a camera shows, in world units.

#include "engine/base/math.h"

namespace engine {
class Camera;
}

class ScreenUtils {
  public:
    // The visible size of an orthographic camera: height = 2 x orthographic size, width = aspect x height.
    // A null camera means the main camera; with no camera at all the size is (0, 0).
    static engine::Vector2 ScreenSizeInUnits(const engine::Camera* camera = nullptr);
};
