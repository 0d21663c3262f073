#pragma once
// Draws a sprite at its object's transform: tint colour, sorting order (higher draws later, ties keep
// hierarchy order), flips, an optional material, and the render layer of its object.

#include <memory>
#include <vector>

#include "engine/render/affine2d.h"
#include "engine/render/draw_context.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace engine {

class SpriteRenderer : public Component {
  public:
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool f) { _flipX = f; }
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool f) { _flipY = f; }
    // The material shared with other renderers; none draws with the standard shader.
    const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }
    // Drawn size in world units when no sprite is set (a material can then paint a plain quad).
    Vector2 FallbackSize() const { return _fallbackSize; }
    void SetFallbackSize(Vector2 s) { _fallbackSize = s; }

    // The render layer bit of the object's layer.
    unsigned LayerBit() const;
    // The world-space axis-aligned box of the drawn quad (empty at the object position without a sprite or
    // material).
    Rect Bounds() const;
    // Local quad in world units around the pivot.
    virtual Rect LocalRect() const;
    virtual bool HasSomethingToDraw() const { return _sprite || _material; }

    // `worldToScreen` maps world units to screen pixels (the camera's view).
    virtual void Draw(IDrawContext& ctx, const Affine2D& worldToScreen);

  private:
    std::shared_ptr<Sprite> _sprite;
    std::shared_ptr<Material> _material;
    Color _color = Color::White();
    int _sortingOrder = 0;
    bool _flipX = false;
    bool _flipY = false;
    Vector2 _fallbackSize{1, 1};
    std::vector<DrawVertex> _vertices;  // reused between frames
    std::vector<int> _indices;
};

}  // namespace engine
