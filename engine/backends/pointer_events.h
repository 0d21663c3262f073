#pragma once
// Raw pointer input from the platform backend, for the touch layer to read. The backend pushes events as
// they arrive (before the frame's Input stage); the reader drains them once per frame. Positions are render
// pixels with the origin at the bottom-left, y up (as Camera and UiInput use them).
// The queue belongs to the runtime that was current when the events were pushed: draining under another
// runtime drops them, so a test never sees a previous test's input.

#include <cstdint>
#include <vector>

#include "engine/base/math.h"

namespace engine {

enum class PointerKind { Down, Move, Up, Wheel };

struct PointerEvent {
    PointerKind kind = PointerKind::Move;
    // The mouse is -1 (any button; see `button`); touch fingers use the platform's finger id (>= 0).
    std::int64_t id = -1;
    Vector2 position;
    // Mouse button for Down/Up: 1 left, 2 middle, 3 right; 0 for touch.
    int button = 0;
    // Wheel steps (positive away from the user), Wheel events only.
    float wheel = 0;
    bool ctrl = false;  // a Ctrl key was held
    bool isTouch = false;
    bool operator==(const PointerEvent&) const = default;
};

class PointerEvents {
  public:
    static void Push(const PointerEvent& e);
    // Every event pushed under the current runtime since the last drain, oldest first.
    static std::vector<PointerEvent> Drain();
    // Same, into `out` (cleared first), so a reader can reuse its buffer.
    static void DrainInto(std::vector<PointerEvent>& out);
    static bool Empty();
    static void Clear();
};

}  // namespace engine
