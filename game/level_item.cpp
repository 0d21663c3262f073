/*
 * Looks up the sibling components of a hidden item and switches it from tappable to found. The
 * `collected` flag ties the methods together: Collect sets it once its changes are made, and
 * IsTappable refuses when it is set.
 */
#include "game/level_item.h"

#include "engine/input/polygon_hit_shape.h"
#include "engine/input/tap_selectable.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"

void LevelItem::LookUpParts() {
    spriteRenderer = GetComponent<engine::SpriteRenderer>();
    _hitShape = GetComponent<engine::PolygonHitShape>();
    _tapSelectable = GetComponent<engine::TapSelectable>();
}

void LevelItem::Collect() {
    // The sorting raise below is added to the current order, so a second run would lift the item
    // by another 1000.
    if (collected) {
        return;
    }
    // A picture restored in the same frame it was built may collect before its creation step ran.
    if (spriteRenderer == nullptr || _hitShape == nullptr || _tapSelectable == nullptr) {
        LookUpParts();
    }
    if (_hitShape != nullptr) {
        _hitShape->SetEnabled(false);
    }
    if (_tapSelectable != nullptr) {
        _tapSelectable->SetEnabled(false);
    }
    if (spriteRenderer != nullptr) {
        // A relative raise keeps found items in their order among themselves: 3 and 7 become 1003
        // and 1007.
        spriteRenderer->SetSortingOrder(spriteRenderer->SortingOrder() + COLLECTED_SORTING_RAISE);
    }
    if (engine::SceneObject* ring = Object().Find(HINT_RING)) {
        engine::SceneObject::Destroy(ring);
    }
    collected = true;
}

bool LevelItem::IsTappable() const {
    return !collected && _tapSelectable != nullptr && _tapSelectable->CanSelect();
}
