/*
 * Passes a single finger's press, moves and release from Touch's events to UIInput and
 * RecyclingListView, latching the finger's id at the press so that later moves and the release
 * count only for that finger.
 */
#include "engine/input/ui_touch_bridge.h"

#include "engine/input/finger.h"
#include "engine/input/touch.h"
#include "engine/ui/recycling_list_view.h"
#include "engine/ui/ui_input.h"

namespace engine {

UiTouchBridge::UiTouchBridge(Touch& touch) : _touch(touch) {
    _down = _touch.FingerDown().Connect(Delegate<void(Finger&)>::Bind<&UiTouchBridge::OnFingerDown>(this));
    _update =
        _touch.FingerUpdate().Connect(Delegate<void(Finger&)>::Bind<&UiTouchBridge::OnFingerUpdate>(this));
    _up = _touch.FingerUp().Connect(Delegate<void(Finger&)>::Bind<&UiTouchBridge::OnFingerUp>(this));
}

UiTouchBridge::~UiTouchBridge() = default;

void UiTouchBridge::OnFingerDown(Finger& finger) {
    // A finger turned away here stays out for its whole touch, even if the first press ends
    // meanwhile.
    if (_pressing || finger.IsSimulated() || !finger.StartedOverUI()) {
        return;
    }
    UIInput::PointerDown(finger.ScreenPosition());
    RecyclingListView::PointerDown(finger.ScreenPosition());
    _pressing = true;
    _pressFinger = finger.Id();
}

void UiTouchBridge::OnFingerUp(Finger& finger) {
    if (!_pressing || finger.Id() != _pressFinger) {
        return;
    }
    // Cleared before the calls, so an exception from one of them cannot leave a press that blocks
    // later ones.
    _pressing = false;
    RecyclingListView::PointerUp(finger.ScreenPosition());
    UIInput::PointerUp(finger.ScreenPosition());
}

// A press that moves far enough over a list scrolls it (and is no longer a tap on the cell beneath).
void UiTouchBridge::OnFingerUpdate(Finger& finger) {
    if (_pressing && finger.Id() == _pressFinger) {
        RecyclingListView::PointerMove(finger.ScreenPosition());
    }
}

}  // namespace engine
