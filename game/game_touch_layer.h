#pragma once
// The game scene's touch layer: hands the picture's touches to the game controller. A tap that selects an
// item reaches OnSelect before the finger-down of the same touch (the touch layer's own order); fingers
// that start over a UI control reach neither.

#include "engine/base/delegate.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"

namespace engine {
class Finger;
class TapSelectable;
}  // namespace engine

class GameController;

class GameTouchLayer : public engine::Component {
  public:
    engine::Weak<GameController> controller;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnFingerDown(engine::Finger& finger);
    void OnSelected(engine::TapSelectable& selectable, engine::Finger& finger);
};
