/*
 * Builds sprites as checked views onto a region of a texture. The whole-texture form of Create
 * hands over to the region form, which corrects the pixel scale, clips the rectangle and refuses
 * an empty result. The constructor itself stores what it is given without these checks.
 */
#include "engine/render/sprite.h"

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : _texture(std::move(texture)), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite: no texture");
        return nullptr;
    }
    Rect r{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite: no texture");
        return nullptr;
    }
    // Written as a negation so that NaN is caught along with zero and negatives; WorldSize divides
    // by this value.
    if (!(pixelsPerUnit > 0)) {
        Log::Warning(Format("Sprite: pixels per unit {0} is not positive; using 100", pixelsPerUnit));
        pixelsPerUnit = 100;
    }
    float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // In a 100 px wide texture, a rectangle from x 80 to 130 keeps 80 to 100. One lying wholly
    // outside collapses to zero width or height and is refused below.
    Rect clipped = Rect::MinMax(std::clamp(rect.XMin(), 0.0f, w), std::clamp(rect.YMin(), 0.0f, h),
                                std::clamp(rect.XMax(), 0.0f, w), std::clamp(rect.YMax(), 0.0f, h));
    if (!(clipped == rect)) {
        Log::Warning("Sprite: rectangle reaches outside its texture; clipped");
    }
    if (clipped.width <= 0 || clipped.height <= 0) {
        Log::Error("Sprite: empty rectangle");
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(texture), clipped, pivot, pixelsPerUnit);
}

Rect Sprite::LocalBounds() const {
    Vector2 size = WorldSize();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

}  // namespace engine
