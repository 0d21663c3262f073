/*
 * Converts screen positions through the target camera, or the main one when there is none; Mode
 * selects which camera conversion receives Distance.
 */
#include "engine/input/screen_depth.h"

#include "engine/base/log.h"

namespace engine {

Camera* ScreenDepth::ResolveCamera() const {
    Camera* c = TargetCamera.Get();
    return c ? c : Camera::Main();
}

// On failure world is left as it was and nothing is logged; reporting is up to the caller.
bool ScreenDepth::TryConvert(Vector2 screen, Vector3& world) const {
    Camera* c = ResolveCamera();
    if (c == nullptr) {
        return false;
    }
    world = Mode == Conversion::WorldPlane ? c->ScreenToWorldOnPlane(screen, Distance)
                                           : c->ScreenToWorld(screen, Distance);
    return true;
}

Vector3 ScreenDepth::Convert(Vector2 screen) const {
    Vector3 world;
    if (!TryConvert(screen, world)) {
        Log::Error("Touch: there is no camera to convert a screen position to the world");
        return {};
    }
    return world;
}

// Unlike Convert, this returns zero without logging when there is no camera.
Vector3 ScreenDepth::ConvertDelta(Vector2 fromScreen, Vector2 toScreen) const {
    Vector3 a, b;
    if (!TryConvert(fromScreen, a) || !TryConvert(toScreen, b)) {
        return {};
    }
    return b - a;
}

}  // namespace engine
