/*
 * Subscribes to the touch layer's finger events and passes those of one pressing finger on to the
 * UI input and the list view, with _pressing and _pressFinger tying a press to its moves and its
 * release.
 */
#include "app/ui_touch_bridge.h"

#include "engine/input/finger.h"
#include "engine/input/touch.h"
#include "engine/ui/recycling_list_view.h"
#include "engine/ui/ui_input.h"

UiTouchBridge::UiTouchBridge(engine::Touch& touch) : _touch(touch) {
    _down = engine::Delegate<void(engine::Finger&)>::Bind<&UiTouchBridge::OnFingerDown>(this);
    _up = engine::Delegate<void(engine::Finger&)>::Bind<&UiTouchBridge::OnFingerUp>(this);
    _update = engine::Delegate<void(engine::Finger&)>::Bind<&UiTouchBridge::OnFingerUpdate>(this);
    _touch.FingerDown().Subscribe(_down);
    _touch.FingerUpdate().Subscribe(_update);
    _touch.FingerUp().Subscribe(_up);
}

// The touch layer holds delegates bound to this object, so it must outlive the bridge.
UiTouchBridge::~UiTouchBridge() {
    _touch.FingerDown().Unsubscribe(_down);
    _touch.FingerUpdate().Unsubscribe(_update);
    _touch.FingerUp().Unsubscribe(_up);
}

void UiTouchBridge::OnFingerDown(engine::Finger& finger) {
    // A finger refused here stays ignored until it goes down again, even after the pressing finger
    // lifts.
    if (_pressing || finger.IsSimulated() || !finger.StartedOverUI()) {
        return;
    }
    engine::UIInput::PointerDown(finger.ScreenPosition());
    engine::RecyclingListView::PointerDown(finger.ScreenPosition());
    _pressing = true;
    _pressFinger = finger.Id();
}

void UiTouchBridge::OnFingerUp(engine::Finger& finger) {
    // Lifts of other fingers must not end the press.
    if (!_pressing || finger.Id() != _pressFinger) {
        return;
    }
    _pressing = false;
    engine::RecyclingListView::PointerUp(finger.ScreenPosition());
    engine::UIInput::PointerUp(finger.ScreenPosition());
}

// A press that moves far enough over a list scrolls it (and is no longer a tap on the cell beneath).
void UiTouchBridge::OnFingerUpdate(engine::Finger& finger) {
    if (_pressing && finger.Id() == _pressFinger) {
        engine::RecyclingListView::PointerMove(finger.ScreenPosition());
    }
}
