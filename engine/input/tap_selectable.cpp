/*
 * Looks the hit shape up afresh on every call, so a marker whose shape is absent or switched off
 * simply tests false and needs no cached state.
 */
#include "engine/input/tap_selectable.h"

#include "engine/input/tap_hit_test.h"
#include "engine/scene/scene_object.h"

namespace engine {

ITapHitTest* TapSelectable::HitShape() const {
    return GetComponent<ITapHitTest>();
}

bool TapSelectable::CanSelect() const {
    if (!IsActiveAndEnabled()) {
        return false;
    }
    ITapHitTest* shape = HitShape();
    return shape != nullptr && shape->HitTestEnabled();
}

bool TapSelectable::HitTest(Vector2 world) const {
    return CanSelect() && HitShape()->HitTest(world);
}

}  // namespace engine
