/*
 * Redraws a switch from its toggle's current state on enabling and on every late tick, so it needs
 * no change event.
 */
#include "game/ui/switch_look.h"

#include "game/game_style.h"

void SwitchLook::Apply() {
    engine::Toggle* t = toggle.Get();
    if (t == nullptr) {
        return;
    }
    const bool on = t->IsOn();
    if (auto* image = track.Get()) {
        image->SetColor(on ? GameStyle::Primary : GameStyle::SwitchOff);
    }
    if (auto* rect = knob.Get()) {
        engine::Vector2 p = rect->AnchoredPosition();
        float x = on ? KNOB_TRAVEL : -KNOB_TRAVEL;
        // Written only when the side changes, as this runs every frame.
        if (p.x != x) {
            rect->SetAnchoredPosition({x, p.y});
        }
    }
}
