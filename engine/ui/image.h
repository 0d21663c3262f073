#pragma once
// A picture (or a plain colour without one) stretched over its rectangle, optionally filled only in part:
// horizontally (from the left or right), vertically (from the bottom or top) or radially about the centre
// (from the top, clockwise or not).

#include <memory>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    Image() : Graphic(true) {}

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float f) { _fillAmount = Clamp01(f); }
    // Horizontal: false fills from the left, true from the right. Vertical: false from the bottom.
    bool FillFromEnd() const { return _fillFromEnd; }
    void SetFillFromEnd(bool e) { _fillFromEnd = e; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool c) { _fillClockwise = c; }

    void Draw(IDrawContext& ctx, const Affine2D& localToScreen, Rect localRect, float opacity) override;

  private:
    void DrawRadial(IDrawContext& ctx, const Affine2D& m, Rect r, Rect uv, Color color);

    std::shared_ptr<Sprite> _sprite;
    FillMethod _fillMethod = FillMethod::None;
    float _fillAmount = 1;
    bool _fillFromEnd = false;
    bool _fillClockwise = true;
    std::vector<DrawVertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
