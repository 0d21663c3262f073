#pragma once
// Base of everything a canvas draws inside a rectangle (images, texts, gradients). A graphic with
// raycast target on can catch taps (see UIInput).

#include "engine/base/math.h"
#include "engine/render/affine2d.h"
#include "engine/render/draw_context.h"
#include "engine/scene/component.h"

namespace engine {

class UIRect;

class Graphic : public Component {
  public:
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool r) { _raycastTarget = r; }
    // Multiplies the colour while drawing; buttons use it for their pressed tint.
    Color TintMultiplier() const { return _tint; }
    void SetTintMultiplier(Color c) { _tint = c; }
    UIRect* GetRect() const;

    // `localToScreen` maps the rectangle's local space to screen pixels; `opacity` comes from the groups.
    virtual void Draw(IDrawContext& ctx, const Affine2D& localToScreen, Rect localRect, float opacity) = 0;

  protected:
    explicit Graphic(bool raycastTarget) : _raycastTarget(raycastTarget) {}
    // The colour to draw with: colour, tint and the groups' opacity.
    Color DrawColor(float opacity) const {
        Color c = _color * _tint;
        c.a *= opacity;
        return c;
    }

  private:
    Color _color = Color::White();
    Color _tint = Color::White();
    bool _raycastTarget;
};

}  // namespace engine
