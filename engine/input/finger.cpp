/*
 * Places a finger's current, previous and start screen positions in the world, all through one
 * helper that picks the camera and converts.
 */
#include "engine/input/finger.h"

#include "engine/base/log.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
Vector3 ToWorld(Vector2 screen, float distance, const Camera* camera) {
    const Camera* c = camera ? camera : Camera::Main();
    if (c == nullptr) {
        Log::Error("Touch: there is no camera to place a finger in the world");
        return {};
    }
    return c->ScreenToWorld(screen, distance);
}
}  // namespace

Vector3 Finger::GetWorldPosition(float distance, const Camera* camera) const {
    return ToWorld(_screen, distance, camera);
}

Vector3 Finger::GetLastWorldPosition(float distance, const Camera* camera) const {
    return ToWorld(_last, distance, camera);
}

Vector3 Finger::GetStartWorldPosition(float distance, const Camera* camera) const {
    return ToWorld(_start, distance, camera);
}

// Both points are converted during this call, so the camera's own movement since the last frame is
// not part of the delta. Without a camera the error is logged twice.
Vector3 Finger::GetWorldDelta(float distance, const Camera* camera) const {
    return GetWorldPosition(distance, camera) - GetLastWorldPosition(distance, camera);
}

}  // namespace engine
