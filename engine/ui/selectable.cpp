/*
 * Decides whether a control can be used now and shows its pressed state by tinting its target
 * graphic, or the one on its own object when no target is available.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/opacity_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && OpacityGroup::Effective(Object()).interactable;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = _target.Get()) {
        return g;
    }
    return GetComponent<Graphic>();
}

void Selectable::SetPressed(bool pressed) {
    if (_pressed == pressed) {
        return;
    }
    _pressed = pressed;
    // The flag is already stored, so presses are tracked even without a tint.
    if (!_pressedTint) {
        return;
    }
    if (Graphic* g = TargetGraphic()) {
        g->SetTintMultiplier(pressed ? *_pressedTint : Color::White());
    }
}

}  // namespace engine
