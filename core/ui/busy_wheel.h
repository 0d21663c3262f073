#pragma once
// Turns its object at a steady rate: the busy indicator of the alert and other waiting views.

#include "engine/scene/component.h"

namespace Vant::Games::Core {

class BusyWheel : public engine::Component {
  public:
    float degreesPerSecond = -270;  // negative turns clockwise

  protected:
    void Tick() override;
};

}  // namespace Vant::Games::Core
