#pragma once
// The game scene's touch layer: hands each of the picture's taps to the game controller, once, with what
// it selected (Touch::Tapped). Fingers that start over a UI control raise no tap.

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {
struct TapEvent;
}  // namespace engine

class GameController;

class GameTouchLayer : public engine::Component {
  public:
    engine::Weak<GameController> controller;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnTapped(const engine::TapEvent& tap);

    engine::Subscription _tapped;
};
