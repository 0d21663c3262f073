/*
 * Passes finger-down and selection events from the engine's touch object to the GameController
 * while this layer is enabled. OnEnable and OnDisable bind the same methods to the same object, so
 * that the unsubscribe matches the subscribe. The weak controller is resolved on every event, and
 * the event is dropped when it is gone.
 */
#include "game/game_touch_layer.h"

#include "engine/input/finger.h"
#include "engine/input/tap_selectable.h"
#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "game/game_controller.h"

void GameTouchLayer::OnEnable() {
    auto& touch = engine::Touch::Current();
    touch.FingerDown().Subscribe(
        engine::Delegate<void(engine::Finger&)>::Bind<&GameTouchLayer::OnFingerDown>(this));
    touch.Selected().Subscribe(
        engine::Delegate<void(engine::TapSelectable&, engine::Finger&)>::Bind<&GameTouchLayer::OnSelected>(
            this));
}

void GameTouchLayer::OnDisable() {
    // The touch object may no longer exist when the layer is disabled, and then there is nothing
    // to unsubscribe from.
    if (engine::Touch* touch = engine::Touch::CurrentOrNull()) {
        touch->FingerDown().Unsubscribe(
            engine::Delegate<void(engine::Finger&)>::Bind<&GameTouchLayer::OnFingerDown>(this));
        touch->Selected().Unsubscribe(
            engine::Delegate<void(engine::TapSelectable&,
                                  engine::Finger&)>::Bind<&GameTouchLayer::OnSelected>(this));
    }
}

void GameTouchLayer::OnFingerDown(engine::Finger& finger) {
    // Simulated fingers are dropped here too; OnSelected has no such filter of its own.
    if (finger.StartedOverUI() || finger.IsSimulated()) {
        return;
    }
    if (GameController* c = controller.Get()) {
        c->OnFingerDown(finger);
    }
}

void GameTouchLayer::OnSelected(engine::TapSelectable& selectable, engine::Finger&) {
    if (GameController* c = controller.Get()) {
        c->OnSelect(selectable);
    }
}
