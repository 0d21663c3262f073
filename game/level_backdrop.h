#pragma once
// Draws the level backdrop's UI gradient behind the picture. The backdrop is a world-space canvas the size
// of the picture with a UI gradient effect (the game controller gives it the level's gradient), but the
// engine draws world-space canvases after every world sprite, which would cover the picture. So this
// renderer, on the gradient's own object, draws that same gradient in the sprite pass at BACKDROP_ORDER,
// below the background, and switches the canvas's own drawing of it off.

#include "engine/render/sprite_renderer.h"

namespace engine {
class UIGradient;
}

class LevelBackdrop : public engine::SpriteRenderer {
  public:
    static constexpr int BACKDROP_ORDER = -1000;

    LevelBackdrop() { SetSortingOrder(BACKDROP_ORDER); }

    engine::UIGradient* Gradient() const;

    engine::Rect LocalRect() const override;
    bool HasSomethingToDraw() const override { return Gradient() != nullptr; }
    void Draw(engine::IDrawContext& ctx, const engine::Affine2D& worldToScreen) override;

  protected:
    void OnCreate() override;
};
