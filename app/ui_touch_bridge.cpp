#include "app/ui_touch_bridge.h"

#include "engine/input/finger.h"
#include "engine/input/touch.h"
#include "engine/ui/ui_input.h"

UiTouchBridge::UiTouchBridge(engine::Touch& touch) : _touch(touch) {
    _down = engine::Delegate<void(engine::Finger&)>::Bind<&UiTouchBridge::OnFingerDown>(this);
    _up = engine::Delegate<void(engine::Finger&)>::Bind<&UiTouchBridge::OnFingerUp>(this);
    _touch.FingerDown().Subscribe(_down);
    _touch.FingerUp().Subscribe(_up);
}

UiTouchBridge::~UiTouchBridge() {
    _touch.FingerDown().Unsubscribe(_down);
    _touch.FingerUp().Unsubscribe(_up);
}

void UiTouchBridge::OnFingerDown(engine::Finger& finger) {
    if (_pressing || finger.IsSimulated() || !finger.StartedOverUI()) {
        return;
    }
    engine::UIInput::PointerDown(finger.ScreenPosition());
    _pressing = true;
    _pressFinger = finger.Id();
}

void UiTouchBridge::OnFingerUp(engine::Finger& finger) {
    if (!_pressing || finger.Id() != _pressFinger) {
        return;
    }
    _pressing = false;
    engine::UIInput::PointerUp(finger.ScreenPosition());
}
