/*
 * Holds an on/off value and keeps the check graphic's enabled state equal to it.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (_isOn == on) {
        return;
    }
    _isOn = on;
    // The check graphic is updated before listeners run, so they see it matching the new value.
    ShowState();
    _onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowState();
}

void Toggle::SetCheckGraphic(Graphic* g) {
    _check = g;
    ShowState();
}

void Toggle::OnTap() {
    if (InteractableInHierarchy()) {
        SetIsOn(!_isOn);
    }
}

void Toggle::ShowState() {
    if (Graphic* g = _check.Get()) {
        g->SetEnabled(_isOn);
    }
}

}  // namespace engine
