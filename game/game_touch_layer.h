#pragma once
// The game scene's touch layer: hands each of the picture's taps to the game controller, once, with what
// it selected (Touch::Tapped). Fingers that start over a UI control raise no tap. While it is on, a tap is
// judged when the finger lifts (a short press that hardly moved, no other finger down with it), so a drag,
// a fling or a pinch is never a tap: never a miss, never a find.

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {
struct TapEvent;
}  // namespace engine

class GameController;

class GameTouchLayer : public engine::Component {
  public:
    static constexpr float TAP_SECONDS = 0.5f;  // the longest press that still counts as a tap

    engine::Weak<GameController> controller;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnTapped(const engine::TapEvent& tap);

    engine::Subscription _tapped;
    // The touch service's settings before this layer took it over, given back when it goes.
    int _previousTiming = -1;
    float _previousTapSeconds = 0;
};
