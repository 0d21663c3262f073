/*
 * Draws a chip from pictures baked in pixels for the size it is shown at, one for each theme.
 * SetChips must come first: it keeps the looks, from which UseScale bakes both pictures again when
 * Draw finds that the scale has changed. Draw then maps texels to the rectangle and on to the
 * screen, piece by piece when upright or as one quad when turned.
 */
#include "game/ui/chip_image.h"

#include <cmath>

#include "engine/render/texture.h"

using engine::Color;
using engine::Vector2;

void ChipImage::SetChips(const GameLook::ChipLook& light, const GameLook::ChipLook& dark) {
    _lightLook = light;
    _darkLook = dark;
    _light = GameLook::Chip(light);
    _dark = GameLook::Chip(dark);
    _opaque = GameLook::OpaqueTexture();
    _size = light.size;
    _scale = 1;
}

// Both themes are baked together, so SetDark needs no new picture. Before SetChips there is
// nothing to bake, and a scale of zero or less keeps the last pictures.
void ChipImage::UseScale(float scale) {
    if (!_light || std::fabs(scale - _scale) < 1e-4f || scale <= 0) {
        return;
    }
    _light = GameLook::Chip(_lightLook, scale);
    _dark = GameLook::Chip(_darkLook, scale);
    _scale = scale;
}

void ChipImage::Draw(engine::IDrawContext& ctx, const engine::Affine2D& m, engine::Rect r, float opacity) {
    const Color color = DrawColor(opacity);
    if (color.a <= 0 || r.width == 0 || r.height == 0) {
        return;
    }
    // The square root of the determinant is the transform's mean scale: doubling both axes gives
    // 4, so 2, and a rectangle as wide as the chip then asks for 2 pixels a unit.
    UseScale(std::sqrt(std::fabs(m.Determinant())) * std::fabs(r.width) / _size.x);
    const GameLook::BakedChip* chip = Current();
    if (chip == nullptr || !chip->texture) {
        return;
    }
    const engine::Texture* texture = chip->texture.get();
    // Texels to the rectangle's local units: the chip's centre on the rectangle's, `scale` texels a unit of
    // the chip.
    const Vector2 centre = r.Center();
    const float kx = r.width / _size.x / chip->scale, ky = r.height / _size.y / chip->scale;
    auto localX = [&](int tx) { return centre.x + (static_cast<float>(tx) - chip->centre.x) * kx; };
    // Texel rows run downwards and local y upwards, hence the minus sign.
    auto localY = [&](int ty) { return centre.y - (static_cast<float>(ty) - chip->centre.y) * ky; };
    if (!m.IsAxisAligned()) {
        const float x0 = localX(0), x1 = localX(texture->Width()), y0 = localY(texture->Height()),
                    y1 = localY(0);
        const Vector2 corners[4] = {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}),
                                    m.Apply({x1, y0})};
        ctx.DrawQuad(texture,
                     {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
                     corners, color);
        return;
    }
    // Every edge on a whole pixel: neighbouring pieces share it exactly.
    auto screenX = [&](int tx) { return std::round(m.a * localX(tx) + m.tx); };
    auto screenY = [&](int ty) { return std::round(m.d * localY(ty) + m.ty); };
    const Color face{chip->face.r * color.r, chip->face.g * color.g, chip->face.b * color.b,
                     chip->face.a * color.a};
    for (const GameLook::BakedChip::Piece& piece : chip->pieces) {
        const float x0 = screenX(piece.x0), x1 = screenX(piece.x1), top = screenY(piece.y0),
                    bottom = screenY(piece.y1);
        // A thin piece can round to no width or height when the chip is small.
        if (x0 == x1 || top == bottom) {
            continue;
        }
        const Vector2 corners[4] = {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}};
        // The core is one flat colour, so it takes the tinted face colour instead of texels.
        if (piece.core) {
            ctx.DrawQuad(_opaque.get(),
                         {0, 0, static_cast<float>(_opaque->Width()), static_cast<float>(_opaque->Height())},
                         corners, face);
        } else {
            ctx.DrawQuad(texture,
                         {static_cast<float>(piece.x0), static_cast<float>(piece.y0),
                          static_cast<float>(piece.x1 - piece.x0), static_cast<float>(piece.y1 - piece.y0)},
                         corners, color);
        }
    }
}
