#include "game/ui/chip_image.h"

#include <cmath>

#include "engine/render/texture.h"

using engine::Color;
using engine::Vector2;

void ChipImage::SetChips(const GameLook::ChipSpec& light, const GameLook::ChipSpec& dark) {
    _light = GameLook::Chip(light);
    _dark = GameLook::Chip(dark);
    _opaque = GameLook::OpaqueTexture();
    _size = light.size;
}

void ChipImage::Draw(engine::IDrawContext& ctx, const engine::Affine2D& m, engine::Rect r, float opacity) {
    const GameLook::BakedChip* chip = Current();
    const Color color = DrawColor(opacity);
    if (chip == nullptr || !chip->texture || color.a <= 0 || r.width == 0 || r.height == 0) {
        return;
    }
    const engine::Texture* texture = chip->texture.get();
    // Texels to the rectangle's local units: the chip's centre on the rectangle's, one texel a unit at the
    // size the picture was made for.
    const Vector2 centre = r.Center();
    const float kx = r.width / _size.x, ky = r.height / _size.y;
    auto localX = [&](int tx) { return centre.x + (static_cast<float>(tx) - chip->centre.x) * kx; };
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
    // Every edge on a whole pixel: neighbouring parts share it exactly.
    auto screenX = [&](int tx) { return std::round(m.a * localX(tx) + m.tx); };
    auto screenY = [&](int ty) { return std::round(m.d * localY(ty) + m.ty); };
    const Color face{chip->face.r * color.r, chip->face.g * color.g, chip->face.b * color.b,
                     chip->face.a * color.a};
    for (const GameLook::BakedChip::Part& part : chip->parts) {
        const float x0 = screenX(part.x0), x1 = screenX(part.x1), top = screenY(part.y0),
                    bottom = screenY(part.y1);
        if (x0 == x1 || top == bottom) {
            continue;
        }
        const Vector2 corners[4] = {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}};
        if (part.core) {
            ctx.DrawQuad(_opaque.get(),
                         {0, 0, static_cast<float>(_opaque->Width()), static_cast<float>(_opaque->Height())},
                         corners, face);
        } else {
            ctx.DrawQuad(texture,
                         {static_cast<float>(part.x0), static_cast<float>(part.y0),
                          static_cast<float>(part.x1 - part.x0), static_cast<float>(part.y1 - part.y0)},
                         corners, color);
        }
    }
}
