#pragma once
// One pointer that is down (a touch, the mouse with a button held, or the simulated second finger of the
// one-mouse pinch). Touch owns fingers; a Finger& stays valid until the frame after it went up.

#include <cstdint>

#include "engine/base/math.h"

namespace engine {

class Camera;

class Finger {
  public:
    std::int64_t Id() const { return _id; }
    // False from the frame it went up.
    bool IsDown() const { return _down; }
    bool WentDown() const { return _wentDown; }  // this frame
    bool WentUp() const { return _wentUp; }      // this frame
    // Went up this frame after a short press that hardly moved, never down together with another finger.
    bool IsTap() const { return _tap; }
    // Was down at the same time as another finger (a pinch, say): such a press is never a tap.
    bool SharedTheScreen() const { return _shared; }
    // The mirrored finger of the Ctrl pinch: it takes part in centres and pinches but raises no events.
    bool IsSimulated() const { return _simulated; }
    // Went down over a UI control (asked once, when it went down).
    bool StartedOverUI() const { return _startedOverUI; }

    // Screen pixels, origin bottom-left, y up.
    Vector2 ScreenPosition() const { return _screen; }
    Vector2 LastScreenPosition() const { return _last; }  // in the previous frame
    Vector2 StartScreenPosition() const { return _start; }
    Vector2 ScreenDelta() const { return _screen - _last; }
    // Seconds since it went down (real clock).
    float Age() const { return _age; }
    // Largest distance from the start position so far, in pixels.
    float MaxMovement() const { return _maxMovement; }

    // The point `distance` units in front of `camera` (the main camera when none) under the finger.
    // Without any camera: an error is logged and (0, 0, 0) returned.
    Vector3 GetWorldPosition(float distance, const Camera* camera = nullptr) const;
    Vector3 GetLastWorldPosition(float distance, const Camera* camera = nullptr) const;
    Vector3 GetStartWorldPosition(float distance, const Camera* camera = nullptr) const;
    Vector3 GetWorldDelta(float distance, const Camera* camera = nullptr) const;

  private:
    friend class Touch;

    std::int64_t _id = 0;
    bool _down = false;
    bool _wentDown = false;
    bool _wentUp = false;
    bool _tap = false;
    bool _simulated = false;
    bool _startedOverUI = false;
    bool _shared = false;
    Vector2 _screen, _last, _start;
    float _age = 0;
    float _maxMovement = 0;
};

}  // namespace engine
