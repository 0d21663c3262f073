/*
 * Combines a control's own state with its opacity groups to decide if it is usable, and tints a
 * graphic while pressed.
 */
#include "engine/ui/ui_control.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/opacity_group.h"

namespace engine {

bool UIControl::InteractableInHierarchy() const {
    return _interactable && IsActiveAndEnabled() && OpacityGroup::Effective(Object()).interactable;
}

Graphic* UIControl::TargetGraphic() const {
    if (Graphic* g = _target.Get()) {
        return g;
    }
    return GetComponent<Graphic>();
}

void UIControl::SetPressed(bool pressed) {
    if (_pressed == pressed) {
        return;
    }
    _pressed = pressed;
    if (!_pressedTint) {
        return;
    }
    if (Graphic* g = TargetGraphic()) {
        // Release sets white, the neutral multiplier, rather than restoring whatever multiplier
        // the graphic had before the press.
        g->SetTintMultiplier(pressed ? *_pressedTint : Color::White());
    }
}

}  // namespace engine
