/*
 * Borrows the touch service's tap settings while enabled and forwards its taps to the controller.
 */
#include "game/game_touch_layer.h"

#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "game/game_controller.h"

namespace {
using TapHandler = engine::Delegate<void(const engine::TapEvent&)>;
}  // namespace

void GameTouchLayer::OnEnable() {
    engine::Touch& touch = engine::Touch::Current();
    // Read before the setters below, or OnDisable would give back this layer's own values.
    _previousTiming = static_cast<int>(touch.GetSelectTiming());
    _previousTapSeconds = touch.TapSeconds();
    touch.SetSelectTiming(engine::Touch::SelectTiming::OnTap);
    touch.SetTapSeconds(TAP_SECONDS);
    _tapped = touch.Tapped().Connect(TapHandler::Bind<&GameTouchLayer::OnTapped>(this));
}

void GameTouchLayer::OnDisable() {
    _tapped.Reset();
    if (engine::Touch* touch = engine::Touch::CurrentOrNull()) {
        // Still -1 if OnEnable never ran, when there is nothing to restore.
        if (_previousTiming >= 0) {
            touch->SetSelectTiming(static_cast<engine::Touch::SelectTiming>(_previousTiming));
            touch->SetTapSeconds(_previousTapSeconds);
        }
    }
}

void GameTouchLayer::OnTapped(const engine::TapEvent& tap) {
    // A tap with no live controller is dropped.
    if (GameController* c = controller.Get()) {
        c->OnTap(tap);
    }
}
