#pragma once
// Pointer input for the touch layer. The event type and the backend queue live in
// engine/backends/pointer_events.h (the SDL backend pushes there); Touch drains that queue at the start of
// every frame and also takes events pushed to it directly (scripts, tests). These helpers make events.
//
// Positions are screen pixels, origin bottom-left, y up. The mouse is id -1 and makes a finger with its
// left button only; touches use their platform ids. The one-mouse pinch reads `ctrl` (see touch.h).

#include <cstdint>

#include "engine/backends/pointer_events.h"
#include "engine/base/math.h"

namespace engine {

constexpr std::int64_t kMousePointerId = -1;

inline PointerEvent MakePointerEvent(PointerKind kind, std::int64_t id, Vector2 position, bool ctrl) {
    PointerEvent e;
    e.kind = kind;
    e.id = id;
    e.position = position;
    e.button = id == kMousePointerId ? 1 : 0;
    e.ctrl = ctrl;
    e.isTouch = id != kMousePointerId;
    return e;
}
inline PointerEvent MakePointerDown(std::int64_t id, Vector2 position, bool ctrl = false) {
    return MakePointerEvent(PointerKind::Down, id, position, ctrl);
}
inline PointerEvent MakePointerMove(std::int64_t id, Vector2 position, bool ctrl = false) {
    PointerEvent e = MakePointerEvent(PointerKind::Move, id, position, ctrl);
    e.button = 0;
    return e;
}
inline PointerEvent MakePointerUp(std::int64_t id, Vector2 position, bool ctrl = false) {
    return MakePointerEvent(PointerKind::Up, id, position, ctrl);
}
inline PointerEvent MakePointerWheel(Vector2 position, float steps, bool ctrl = false) {
    PointerEvent e = MakePointerEvent(PointerKind::Wheel, kMousePointerId, position, ctrl);
    e.button = 0;
    e.wheel = steps;
    return e;
}

}  // namespace engine
