#pragma once
// Pans the camera's object with the fingers, inside the picture's bounds. Runs after every other per-frame
// update (LateTick), and clamps after all movement, so anything that moved the camera this frame (a pan,
// a hint's fly-to, a zoom) ends inside the bounds for the current zoom. Put it after PinchZoomCamera on
// the same object so the clamp also sees this frame's zoom.

#include <functional>

#include "engine/base/math.h"
#include "engine/input/finger_filter.h"
#include "engine/input/screen_depth.h"
#include "engine/scene/component.h"

namespace engine {
class Finger;
}

// Extra room below the picture, in world units.
using GetShiftValue = std::function<float()>;

class DragPanCamera : public engine::Component {
  public:
    // World bounds of the picture, set per level.
    float minXPosition = 0;
    float maxXPosition = 0;
    float minYPosition = 0;
    float maxYPosition = 0;
    GetShiftValue GetBottomShiftValue;
    // Extra room above the picture, in world units.
    GetShiftValue GetTopRoomValue;
    // The last clamped camera position.
    engine::Vector3 position;
    engine::FingerFilter Use = engine::FingerFilter::IgnoringUI();
    engine::ScreenDepth ScreenDepth = engine::ScreenDepth::OnPlane(0);
    float sensitivity = 1;
    float damping = -1;  // smoothing speed; negative: none
    float inertia = 0;   // 0..1: share of the motion that carries on after the fingers lift
    engine::Vector3 remainingDelta;

    // The clamp step alone: where `p` ends inside the bounds for the main camera's current view. When the
    // view is wider (or taller) than the room, the coordinate stays at the middle of the two bounds, which
    // for the picture's x is its centre.
    engine::Vector3 Clamp(engine::Vector3 p) const;

  protected:
    void LateTick() override;

  private:
    static constexpr std::size_t kRoomForFingers = 5;
    std::vector<engine::Finger*> _fingers;  // reused between frames
};
