#pragma once
// The look of an on/off switch: the track takes the primary colour and the knob slides right when on.

#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_rect.h"

class SwitchLook : public engine::Component {
  public:
    static constexpr float KNOB_TRAVEL = 37;  // reference pixels either side of the centre

    engine::Weak<engine::Toggle> toggle;
    engine::Weak<engine::Image> track;
    engine::Weak<engine::UIRect> knob;

  protected:
    void OnEnable() override { Apply(); }
    void LateTick() override { Apply(); }

  private:
    void Apply();
};
