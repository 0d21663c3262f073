#pragma once
// An on/off switch. Setting a new value (by a tap or by code) raises the value-changed listeners with it;
// setting the value it already has raises nothing. The optional check graphic is shown only while on.

#include "engine/base/event.h"
#include "engine/scene/weak.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_control.h"

namespace engine {

class Toggle : public UIControl {
  public:
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    // Changes the value without raising the listeners.
    void SetIsOnWithoutNotify(bool on);
    Event<bool>& OnValueChanged() { return _onValueChanged; }
    void SetCheckGraphic(Graphic* g);
    void OnTap() override;

  protected:
    void OnEnable() override { ShowState(); }

  private:
    void ShowState();
    bool _isOn = false;
    Weak<Graphic> _check;
    Event<bool> _onValueChanged;
};

}  // namespace engine
