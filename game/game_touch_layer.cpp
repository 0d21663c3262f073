#include "game/game_touch_layer.h"

#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "game/game_controller.h"

namespace {
using TapHandler = engine::Delegate<void(const engine::TapEvent&)>;
}  // namespace

void GameTouchLayer::OnEnable() {
    _tapped = engine::Touch::Current().Tapped().Connect(TapHandler::Bind<&GameTouchLayer::OnTapped>(this));
}

void GameTouchLayer::OnDisable() {
    _tapped.Reset();
}

void GameTouchLayer::OnTapped(const engine::TapEvent& tap) {
    if (GameController* c = controller.Get()) {
        c->OnTap(tap);
    }
}
