#pragma once
// The queue of raw pointer input from the platform backend, for the touch layer to read. The backend pushes
// events as they arrive (before the frame's Input stage); the reader drains them once per frame. Positions
// are render pixels with the origin at the bottom-left, y up (as Camera and UIInput use them). The queue
// belongs to the runtime that was current when the events were pushed: draining under another runtime drops
// them, so a test never sees a previous test's input.

#include <vector>

#include "engine/input/pointer_event.h"

namespace engine {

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
