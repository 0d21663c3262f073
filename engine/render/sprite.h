#pragma once
// A region of a texture drawn as a world-space quad: the rectangle is in texture pixels (origin at the
// top-left of the image), the pivot is normalised within it (0,0 bottom-left .. 1,1 top-right), and
// `PixelsPerUnit` texture pixels make one world unit.

#include <memory>

#include "engine/base/math.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite {
  public:
    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);
    // A region; a rectangle outside the texture is clipped to it (with a warning).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100);

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    Rect TextureRect() const { return _rect; }
    Vector2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // Size in world units.
    Vector2 WorldSize() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }
    // The quad in the sprite's local space (world units, pivot at the origin).
    Rect LocalBounds() const;

  private:
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
};

}  // namespace engine
