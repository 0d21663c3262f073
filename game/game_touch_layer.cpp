#include "game/game_touch_layer.h"

#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "game/game_controller.h"

namespace {
using TapHandler = engine::Delegate<void(const engine::TapEvent&)>;
}  // namespace

void GameTouchLayer::OnEnable() {
    engine::Touch::Current().Tapped().Subscribe(TapHandler::Bind<&GameTouchLayer::OnTapped>(this));
}

void GameTouchLayer::OnDisable() {
    if (engine::Touch* touch = engine::Touch::CurrentOrNull()) {
        touch->Tapped().Unsubscribe(TapHandler::Bind<&GameTouchLayer::OnTapped>(this));
    }
}

void GameTouchLayer::OnTapped(const engine::TapEvent& tap) {
    if (GameController* c = controller.Get()) {
        c->OnTap(tap);
    }
}
