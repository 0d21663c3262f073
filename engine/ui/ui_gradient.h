#pragma once
// A linear colour gradient (colour and alpha keys) painted over its rectangle, multiplied by the graphic's
// colour and, when set, a sprite. The direction is horizontal (left to right), vertical (bottom to top) or
// any angle (degrees, 0 = left to right, counter-clockwise). The mesh is rebuilt only on demand: when the
// gradient, direction or rectangle changes, or on Redraw().

#include <memory>
#include <vector>

#include "engine/base/gradient.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class GradientDirection { Horizontal, Vertical, Angle };

class UIGradient : public Graphic {
  public:
    UIGradient() : Graphic(false) {}

    const Gradient& GetGradient() const { return _gradient; }
    void SetGradient(Gradient g) {
        _gradient = std::move(g);
        Redraw();
    }
    GradientDirection Direction() const { return _direction; }
    void SetDirection(GradientDirection d) {
        _direction = d;
        Redraw();
    }
    float AngleDegrees() const { return _angle; }
    void SetAngleDegrees(float a) {
        _angle = a;
        _direction = GradientDirection::Angle;
        Redraw();
    }
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> s) {
        _sprite = std::move(s);
        Redraw();
    }
    void Redraw() { _dirty = true; }
    // Position along the gradient (0..1) of a point of the rectangle given in normalised coordinates.
    float GradientTime(Vector2 normalised, Vector2 size) const;
    // Times the mesh was rebuilt (for checking that drawing reuses it).
    int RebuildCount() const { return _rebuilds; }

    void Draw(IDrawContext& ctx, const Affine2D& localToScreen, Rect localRect, float opacity) override;

  private:
    void Rebuild(Rect rect);

    Gradient _gradient;
    GradientDirection _direction = GradientDirection::Vertical;
    float _angle = 0;
    std::shared_ptr<Sprite> _sprite;
    bool _dirty = true;
    Rect _builtRect;
    int _rebuilds = 0;
    std::vector<DrawVertex> _localMesh;  // positions local, colours from the gradient only
    std::vector<DrawVertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
