#pragma once
// UI hit testing and tap delivery, in screen pixels (origin bottom-left, y up).
// A point hits the topmost graphic (in draw order) that is a raycast target, is under a canvas that
// receives input, lies under groups that all block input, and contains the point. That graphic swallows
// the tap: the nearest control (button, toggle) on its object or above it within its canvas receives it
// when interactable; otherwise nobody does. Nothing beneath the hit graphic is ever reached, so a group
// that blocks input over a full-screen image (a shroud, an input locker) stops taps reaching what it
// covers.

#include "engine/base/math.h"

namespace engine {

class Graphic;
class UIControl;

struct UIHit {
    Graphic* graphic = nullptr;    // the topmost graphic under the point, none when the point is not over UI
    UIControl* control = nullptr;  // the control that would receive a tap (none when not interactable)
    explicit operator bool() const { return graphic != nullptr; }
};

class UIInput {
  public:
    static UIHit TopmostAt(Vector2 screenPx);
    // True when the point is over any UI graphic that catches input (the touch layer then leaves it alone).
    static bool IsOverUI(Vector2 screenPx);
    // True when a tap here would reach an interactable control.
    static bool IsOverInteractable(Vector2 screenPx);
    // A press and a release: the release raises the control's tap when it is still under the point.
    // PointerDown returns whether the point is over UI.
    static bool PointerDown(Vector2 screenPx);
    static bool PointerUp(Vector2 screenPx);
    // Press and release at once; true when a control received the tap.
    static bool Tap(Vector2 screenPx);
    // Forgets a press in progress (for example when the finger turns into a drag).
    static void CancelPress();
};

}  // namespace engine
