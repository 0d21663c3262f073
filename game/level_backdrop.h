#pragma once
// The level backdrop's UI gradient behind the picture. The backdrop is a world-space canvas the size of
// the picture with a UI gradient effect (the game controller gives it the level's gradient), but the
// engine draws world-space canvases after every world sprite, which would cover the picture. So this
// renderer, on the gradient's own object, switches the canvas's own drawing of it off and either hands
// the gradient to the picture (ComposeInto: the picture's tiles are composed over it as they are decoded,
// so picture and backdrop fill the screen once, in one pass), or draws it itself in the sprite pass at
// BACKDROP_ORDER, below the background, a second full-screen layer.

#include "engine/base/gradient.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/weak.h"

namespace engine {
class TiledPicture;
class UIGradient;
}  // namespace engine

class LevelBackdrop : public engine::SpriteRenderer {
  public:
    static constexpr int BACKDROP_ORDER = -1000;
    // Texels of the underlay along a gradient's axis (and each way for an angled one).
    static constexpr int UNDERLAY_TEXELS = 256;
    static constexpr int ANGLED_UNDERLAY_TEXELS = 64;

    LevelBackdrop() { SetSortingOrder(BACKDROP_ORDER); }

    engine::UIGradient* Gradient() const;
    // From now on the gradient reaches the screen inside `picture`'s tiles, redone whenever the gradient,
    // its direction or colour changes; null goes back to drawing it here. A gradient with a sprite is
    // always drawn here (its texels are not the gradient's alone).
    void ComposeInto(engine::TiledPicture* picture);

    engine::Rect LocalRect() const override;
    bool HasSomethingToDraw() const override { return Gradient() != nullptr; }
    void Draw(engine::IDrawContext& ctx, const engine::Affine2D& worldToScreen) override;

  protected:
    void OnCreate() override;

  private:
    // Hands the picture an underlay of the gradient as it is now, when it changed since the last one.
    void UpdateUnderlay(engine::UIGradient& g);

    engine::Weak<engine::TiledPicture> _picture;
    bool _composed = false;  // the picture has an underlay of the state below
    engine::Gradient _gradient;
    int _direction = -1;
    float _angle = 0;
    engine::Color _color;
};
