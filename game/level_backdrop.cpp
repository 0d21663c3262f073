/*
 * Looks the gradient up on its own object at each use instead of caching it, so an object without
 * one simply goes undrawn.
 */
#include "game/level_backdrop.h"

#include "engine/render/transform_matrix.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_rect.h"

engine::UIGradient* LevelBackdrop::Gradient() const {
    return GetComponent<engine::UIGradient>();
}

void LevelBackdrop::OnCreate() {
    // Draw calls the component itself without looking at this flag, so disabling it here does not
    // stop that call.
    if (auto* g = Gradient()) {
        g->SetEnabled(false);
    }
}

engine::Rect LevelBackdrop::LocalRect() const {
    if (auto* r = GetComponent<engine::UIRect>()) {
        return r->LocalRect();
    }
    return {};
}

void LevelBackdrop::Draw(engine::IDrawContext& ctx, const engine::Affine2D& worldToScreen) {
    engine::UIGradient* g = Gradient();
    if (g == nullptr) {
        return;
    }
    g->Draw(ctx, worldToScreen * engine::WorldMatrix(GetTransform()), LocalRect(), 1.0f);
}
