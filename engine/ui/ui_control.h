#pragma once
// Base of tappable UI controls (buttons, toggles); a world item that a tap can pick is a TapSelectable.
// A control is interactable when its own flag and every opacity group above it allow it. While pressed,
// its target graphic (the graphic on its object unless set) is multiplied by the pressed tint, if set.

#include <optional>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/weak.h"
#include "engine/ui/graphic.h"

namespace engine {

class UIControl : public Component {
  public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool i) { _interactable = i; }
    // Own flag, enabled and active, and every group above allows interaction.
    bool InteractableInHierarchy() const;

    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g) { _target = g; }
    const std::optional<Color>& PressedTint() const { return _pressedTint; }
    void SetPressedTint(std::optional<Color> tint) { _pressedTint = tint; }
    bool IsPressed() const { return _pressed; }
    void SetPressed(bool pressed);

    // A completed tap on the control (the UI input calls it only when the control is interactable).
    virtual void OnTap() = 0;

  protected:
    void OnDisable() override { SetPressed(false); }

  private:
    bool _interactable = true;
    bool _pressed = false;
    Weak<Graphic> _target;
    std::optional<Color> _pressedTint;
};

}  // namespace engine
