#pragma once
// Zooms the camera with a two-finger pinch: `zoom` is the wanted orthographic size, `currentZoom` glides
// towards it (at once without damping). Runs after every other per-frame update (LateTick). The game sets
// `zoom` and the clamp bounds for every level; `currentZoom` is kept across levels, so with damping the
// zoom glides from the previous level's.

#include <vector>

#include "engine/base/math.h"
#include "engine/input/finger_filter.h"
#include "engine/input/screen_depth.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {
class Finger;
}

class PinchZoomCamera : public engine::Component {
  public:
    static constexpr const char* NO_CAMERA_ERROR =
        "Failed to find camera. Either tag your cameras MainCamera, or set one in this component.";

    engine::FingerFilter Use = engine::FingerFilter::IgnoringUI();
    // None: the camera on this object, else the main camera.
    engine::Weak<engine::Camera> _camera;
    float zoom = 50;
    float damping = -1;  // smoothing speed; negative: none
    bool clamp = false;
    float clampMin = 10;
    float clampMax = 60;
    // Zoom about the fingers' centre instead of the camera centre.
    bool relative = false;
    bool ignoreZ = false;
    engine::ScreenDepth ScreenDepth = engine::ScreenDepth::OnPlane(0);
    float currentZoom = 0;
    engine::Vector3 remainingTranslation;

    // z held within [clampMin, clampMax] when `clamp` is on.
    float TryClamp(float z) const;
    // The camera this component drives now, or null.
    engine::Camera* ResolveCamera() const;

  protected:
    void OnStart() override { currentZoom = zoom; }
    void LateTick() override;

  private:
    static constexpr std::size_t kRoomForFingers = 5;
    std::vector<engine::Finger*> _fingers;  // reused between frames
};
