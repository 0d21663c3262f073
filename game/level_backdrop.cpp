/*
 * Gets a gradient to the screen by one of two routes: as an underlay handed to a tiled picture, or
 * drawn directly in the sprite pass. Draw is where the routes meet: with a picture set it first
 * runs UpdateUnderlay, and it draws only if _composed is still false afterwards. UpdateUnderlay
 * compares the gradient with the remembered state, so an unchanged one costs a comparison per draw
 * and no new underlay.
 */
#include "game/level_backdrop.h"

#include "engine/render/tile_underlay.h"
#include "engine/render/tiled_picture.h"
#include "engine/render/transform_matrix.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_rect.h"

engine::UIGradient* LevelBackdrop::Gradient() const {
    return GetComponent<engine::UIGradient>();
}

void LevelBackdrop::OnCreate() {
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

void LevelBackdrop::ComposeInto(engine::TiledPicture* picture) {
    if (engine::TiledPicture* old = _picture.Get(); old != nullptr && old != picture && _composed) {
        old->SetUnderlay(nullptr);
    }
    // Clearing _composed makes UpdateUnderlay skip its equality test, so the picture gets an
    // underlay even if the gradient has not changed since the last one.
    _picture = picture;
    _composed = false;
    if (engine::UIGradient* g = Gradient(); g != nullptr && picture != nullptr) {
        UpdateUnderlay(*g);
    }
}

void LevelBackdrop::UpdateUnderlay(engine::UIGradient& g) {
    engine::TiledPicture* picture = _picture.Get();
    if (picture == nullptr) {
        _composed = false;
        return;
    }
    // With the underlay taken back and _composed false, Draw goes on to draw the gradient itself.
    if (g.GetSprite()) {
        if (_composed) {
            picture->SetUnderlay(nullptr);
            _composed = false;
        }
        return;
    }
    const int direction = static_cast<int>(g.Direction());
    if (_composed && direction == _direction && g.AngleDegrees() == _angle && g.GetColor() == _color &&
        g.GetGradient() == _gradient) {
        return;
    }
    _gradient = g.GetGradient();
    _direction = direction;
    _angle = g.AngleDegrees();
    _color = g.GetColor();
    // A vertical gradient changes along one axis only, so 1 x 256 texels hold it, and a horizontal
    // one needs 256 x 1. Other directions change both ways and get 64 x 64.
    int w = ANGLED_UNDERLAY_TEXELS, h = ANGLED_UNDERLAY_TEXELS;
    if (g.Direction() == engine::GradientDirection::Vertical) {
        w = 1;
        h = UNDERLAY_TEXELS;
    } else if (g.Direction() == engine::GradientDirection::Horizontal) {
        w = UNDERLAY_TEXELS;
        h = 1;
    }
    const engine::Vector2 size = LocalRect().Size();
    const engine::Color tint = _color;
    picture->SetUnderlay(engine::TileUnderlay::Make(
        w, h, [&](engine::Vector2 n) { return g.GetGradient().Evaluate(g.GradientTime(n, size)) * tint; }));
    _composed = true;
}

void LevelBackdrop::Draw(engine::IDrawContext& ctx, const engine::Affine2D& worldToScreen) {
    engine::UIGradient* g = Gradient();
    if (g == nullptr) {
        return;
    }
    if (_picture.Get() != nullptr) {
        UpdateUnderlay(*g);
        if (_composed) {
            return;  // in the picture's tiles
        }
    }
    g->Draw(ctx, worldToScreen * engine::WorldMatrix(GetTransform()), LocalRect(), 1.0f);
}
