/*
 * Plays a sound and calls the owner's callback on a tap, but leaves the look alone until the owner
 * calls SetEnabled or SetDisabled.
 */
#include "game/ui/select_toggle_button_item.h"

#include "engine/scene/scene_object.h"

namespace {
void Show(const engine::Weak<engine::SceneObject>& o, bool shown) {
    if (engine::SceneObject* s = o.Get()) {
        s->SetActive(shown);
    }
}
}  // namespace

void SelectToggleButtonItem::OnToggleButtonClick() {
    if (_audioService != nullptr) {
        _audioService->PlaySound(Vant::Games::Core::Services::Sounds::Tap, true, true);
    }
    // OnSelect may be unset; the tap then only makes its sound.
    if (OnSelect) {
        OnSelect();
    }
}

void SelectToggleButtonItem::SetEnabled() {
    Show(enabledState, true);
    Show(disabledState, false);
}

void SelectToggleButtonItem::SetDisabled() {
    Show(enabledState, false);
    Show(disabledState, true);
}

void SelectToggleButtonItem::OnDestroy() {
    // Dropping the callback releases whatever it captured and cuts the link to the owner before
    // the base class tears down.
    OnSelect = {};
    DIBehaviour::OnDestroy();
}
