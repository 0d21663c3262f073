#pragma once
// One pointer event, as every backend reports it and the touch layer reads it: a backend pushes events to
// the queue in pointer_events.h, Touch drains that queue at the start of every frame and also takes events
// pushed to it directly (scripts, tests). The helpers below make events.
//
// Positions are screen pixels, origin bottom-left, y up. The mouse is id -1 and makes a finger with its
// left button only; touches use their platform ids. The one-mouse pinch reads `ctrl` (see touch.h).

#include <cstdint>

#include "engine/base/math.h"

namespace engine {

constexpr std::int64_t kMousePointerId = -1;

enum class PointerKind { Down, Move, Up, Wheel };

struct PointerEvent {
    PointerKind kind = PointerKind::Move;
    // The mouse is -1 (any button; see `button`); touch fingers use the platform's finger id (>= 0).
    std::int64_t id = kMousePointerId;
    Vector2 position;
    // Mouse button for Down/Up: 1 left, 2 middle, 3 right; 0 for touch.
    int button = 0;
    // Wheel steps (positive away from the user), Wheel events only.
    float wheel = 0;
    bool ctrl = false;  // a Ctrl key was held
    bool isTouch = false;
    bool operator==(const PointerEvent&) const = default;
};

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
