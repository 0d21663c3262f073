/*
 * Once per frame, turns the fingers' pinch ratio into a target zoom and a pending camera shift,
 * then spends the same share of both, so size and position glide together. What is left of the
 * shift is carried to the next frame in remainingTranslation.
 */
#include "game/pinch_zoom_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

using engine::Vector2;
using engine::Vector3;

float PinchZoomCamera::TryClamp(float z) const {
    if (!clamp) {
        return z;
    }
    if (clampMin > z) {
        return clampMin;
    }
    if (clampMax < z) {
        return clampMax;
    }
    return z;
}

engine::Camera* PinchZoomCamera::ResolveCamera() const {
    if (auto* c = _camera.Get()) {
        return c;
    }
    if (auto* c = GetComponent<engine::Camera>()) {
        return c;
    }
    return engine::Camera::Main();
}

void PinchZoomCamera::LateTick() {
    engine::Transform& t = GetTransform();
    if (auto* touch = engine::Touch::CurrentOrNull()) {
        if (_fingers.capacity() < kRoomForFingers) {
            _fingers.reserve(kRoomForFingers);  // once, before the first touch: none in a pinch
        }
        Use.GetFingers(*touch, _fingers);
    } else {
        _fingers.clear();
    }
    float ratio = engine::Touch::GetPinchRatio(_fingers);
    Vector3 old = t.LocalPosition();
    // Clamped even without a pinch, since zoom and its bounds are public and may change between
    // frames.
    zoom = TryClamp(zoom);
    if (ratio != 1.0f) {
        float before = zoom;
        zoom = TryClamp(zoom * ratio);
        Vector2 centre;
        Vector3 c;
        if (relative && before != 0 && engine::Touch::TryGetScreenCenter(_fingers, centre) &&
            ScreenDepth.TryConvert(centre, c)) {
            // Scales the camera's offset from the pinch centre: zoom 20 to 10 with the centre at 4
            // moves it from 8 to 6. This position only serves to measure the shift; the last step
            // starts again from old.
            t.SetPosition(c + (t.Position() - c) * (zoom / before));
            remainingTranslation = remainingTranslation + (t.LocalPosition() - old);
            if (ignoreZ) {
                remainingTranslation.z = 0;
            }
        }
    }
    float dt = engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetClock().DeltaTime() : 0.0f;
    // Exponential, so the glide does not depend on the frame rate: damping 14 at 1/60 s gives
    // about 0.21, a zero dt gives 0.
    float factor = damping < 0 ? 1.0f : 1.0f - std::exp(-damping * dt);
    factor = std::clamp(factor, 0.0f, 1.0f);
    currentZoom = currentZoom + (zoom - currentZoom) * factor;

    // Our camera is always orthographic, so the zoom is its orthographic size.
    if (engine::Camera* camera = ResolveCamera()) {
        camera->SetOrthographicSize(currentZoom);
    } else {
        engine::Log::Error(NO_CAMERA_ERROR);
    }

    // With 10 left and a factor of 0.2, this frame moves 2 and keeps 8.
    Vector3 next = remainingTranslation * (1 - factor);
    t.SetLocalPosition(old + remainingTranslation - next);
    remainingTranslation = next;
}
