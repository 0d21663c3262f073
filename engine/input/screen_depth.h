#pragma once
// How a screen position becomes a world position: on a world plane z = Distance (the default, the
// picture plane z = 0), or Distance units in front of the camera. The camera is TargetCamera, or the
// main camera when that is empty.

#include "engine/base/math.h"
#include "engine/render/camera.h"
#include "engine/scene/weak.h"

namespace engine {

struct ScreenDepth {
    enum class Conversion { WorldPlane, CameraDistance };

    Conversion Mode = Conversion::WorldPlane;
    float Distance = 0;
    Weak<Camera> TargetCamera;

    static ScreenDepth OnPlane(float z) { return {Conversion::WorldPlane, z, nullptr}; }
    static ScreenDepth InFrontOfCamera(float distance) {
        return {Conversion::CameraDistance, distance, nullptr};
    }

    Camera* ResolveCamera() const;
    // False (and `world` untouched) when there is no camera.
    bool TryConvert(Vector2 screen, Vector3& world) const;
    // Logs an error and gives (0, 0, 0) when there is no camera.
    Vector3 Convert(Vector2 screen) const;
    // World movement between two screen positions; zero without a camera.
    Vector3 ConvertDelta(Vector2 fromScreen, Vector2 toScreen) const;
};

}  // namespace engine
