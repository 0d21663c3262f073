/*
 * Maps between world units and target pixels through one visible rectangle, worked out afresh on
 * each call from the transform, the half-height and the pixel size, and keeps a single weak
 * reference, shared by all cameras, to the one tagged as main.
 */
#include "engine/render/camera.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

Weak<Camera> Camera::s_main;

void Camera::SetMain() {
    s_main = Weak<Camera>(this);
}

Rect Camera::ViewRect() const {
    Vector3 p = GetTransform().Position();
    // A half-height of 5 on a 1080 by 1920 target gives a view 10 high and 5.625 wide.
    float h = _orthographicSize * 2;
    float w = h * Aspect();
    return {p.x - w / 2, p.y - h / 2, w, h};
}

Vector2 Camera::WorldToScreen(Vector3 world) const {
    Rect v = ViewRect();
    return {(world.x - v.x) / v.width * _pixelWidth, (world.y - v.y) / v.height * _pixelHeight};
}

Vector3 Camera::ScreenToWorldOnPlane(Vector2 screen, float planeZ) const {
    Rect v = ViewRect();
    float x = _pixelWidth > 0 ? v.x + screen.x / _pixelWidth * v.width : v.x;
    float y = _pixelHeight > 0 ? v.y + screen.y / _pixelHeight * v.height : v.y;
    return {x, y, planeZ};
}

Vector3 Camera::ScreenToWorld(Vector2 screen, float distance) const {
    return ScreenToWorldOnPlane(screen, GetTransform().Position().z + distance);
}

Camera* Camera::Main() {
    if (Camera* tagged = s_main.Get(); tagged && !tagged->IsDestroyed()) {
        return tagged;
    }
    // A dead tag is dropped here. The camera found below is not stored, so each call searches
    // again until SetMain.
    s_main.Reset();
    if (!Runtime::HasCurrent()) {
        return nullptr;
    }
    return Runtime::Current().FindFirst<Camera>();
}

void Camera::OnDestroy() {
    if (s_main.Get() == this) {
        s_main.Reset();
    }
}

}  // namespace engine
