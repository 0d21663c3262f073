/*
 * Turns finger movement into a world-space camera shift, feeds it through remainingDelta so
 * damping can spread it over several frames, and clamps the outcome. Pending motion is kept
 * between frames, so the camera can keep moving after the fingers lift.
 */
#include "game/drag_pan_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/screen_utils.h"

using engine::Vector3;

namespace {
// One axis of the clamp; `low` above `high` means the view does not fit the room.
float ClampAxis(float v, float low, float high) {
    if (low > high) {
        // A picture from -5 to 5 under a view 12 wide gives low 1, high -1 and so 0.
        return (low + high) * 0.5f;
    }
    if (v < low) {
        return low;
    }
    if (v > high) {
        return high;
    }
    return v;
}
}  // namespace

Vector3 DragPanCamera::Clamp(Vector3 p) const {
    engine::Vector2 size = ScreenUtils::ScreenSizeInUnits(nullptr);
    float shift = GetBottomShiftValue ? GetBottomShiftValue() : 0.0f;
    float top = GetTopRoomValue ? GetTopRoomValue() : 0.0f;
    p.x = ClampAxis(p.x, minXPosition + size.x / 2, maxXPosition - size.x / 2);
    p.y = ClampAxis(p.y, minYPosition + size.y / 2 - shift, maxYPosition - size.y / 2 + top);
    return p;
}

void DragPanCamera::LateTick() {
    engine::Transform& t = GetTransform();
    Vector3 worldDelta;
    if (auto* touch = engine::Touch::CurrentOrNull()) {
        if (_fingers.capacity() < kRoomForFingers) {
            _fingers.reserve(kRoomForFingers);  // once, before the first touch: none in a pinch
        }
        Use.GetFingers(*touch, _fingers);
    } else {
        _fingers.clear();
    }
    if (!_fingers.empty()) {
        worldDelta = ScreenDepth.ConvertDelta(engine::Touch::GetLastScreenCenter(_fingers),
                                              engine::Touch::GetScreenCenter(_fingers));
    }
    Vector3 old = t.LocalPosition();
    t.SetPosition(t.Position() - worldDelta * sensitivity);
    // The full pan was applied only to measure it in local space; SetLocalPosition below replaces
    // it with the share due this frame.
    remainingDelta = remainingDelta + (t.LocalPosition() - old);

    float dt = engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetClock().DeltaTime() : 0.0f;
    // Exponential decay keeps the smoothing independent of frame rate: damping 10 over 0.1 s moves
    // about 63% of the remainder.
    float factor = damping < 0 ? 1.0f : 1.0f - std::exp(-damping * dt);
    factor = std::clamp(factor, 0.0f, 1.0f);
    Vector3 next = remainingDelta * (1 - factor);
    t.SetLocalPosition(old + remainingDelta - next);
    if (_fingers.empty() && inertia > 0 && damping > 0) {
        // Puts part of the distance just moved back into the remainder, so the glide lasts longer.
        next = next + (remainingDelta - next) * std::clamp(inertia, 0.0f, 1.0f);
    }
    remainingDelta = next;

    position = Clamp(t.Position());
    t.SetPosition(position);
}
