/*
 * Draws an image as a single quad, or as a triangle fan for a partial radial fill. In the straight
 * fills the rectangle and the texture area are cut by the same share, so the picture is cropped
 * and not squashed. Local space has y up while texture rows run downwards, which is why the
 * vertical cases treat the two differently. The fan's vertex and index buffers are members, so
 * their memory is kept between draws.
 */
#include "engine/ui/image.h"

#include <cmath>

namespace engine {

void Image::Draw(IDrawContext& ctx, const Affine2D& m, Rect r, float opacity) {
    Color color = DrawColor(opacity);
    // Beyond saving work, the size check keeps DrawRadial from dividing by a zero width or height.
    if (color.a <= 0 || r.width == 0 || r.height == 0) {
        return;
    }
    const Texture* tex = _sprite ? _sprite->GetTexture().get() : nullptr;
    Rect src = _sprite ? _sprite->TextureRect() : Rect{0, 0, 1, 1};
    float amount = _fillMethod == FillMethod::None ? 1.0f : _fillAmount;
    if (amount <= 0) {
        return;
    }
    // A full radial fill skips the fan and is drawn as the plain quad below.
    if (_fillMethod == FillMethod::Radial360 && amount < 1) {
        Rect uv{0, 0, 1, 1};
        if (tex) {
            uv = {src.x / tex->Width(), src.y / tex->Height(), src.width / tex->Width(),
                  src.height / tex->Height()};
        }
        DrawRadial(ctx, m, r, uv, color);
        return;
    }
    if (_fillMethod == FillMethod::Horizontal && amount < 1) {
        float w = r.width * amount, sw = src.width * amount;
        if (_fillFromEnd) {
            r = {r.XMax() - w, r.y, w, r.height};
            src = {src.XMax() - sw, src.y, sw, src.height};
        } else {
            r.width = w;
            src.width = sw;
        }
    } else if (_fillMethod == FillMethod::Vertical && amount < 1) {
        float h = r.height * amount, sh = src.height * amount;
        if (_fillFromEnd) {
            // From the top: keeps the top rows of the texture, which come first in memory.
            r = {r.x, r.YMax() - h, r.width, h};
            src.height = sh;
        } else {
            r.height = h;
            // Filling from the bottom keeps the last rows: 64 rows at 0.25 give a height of 16
            // starting 48 rows down.
            src = {src.x, src.YMax() - sh, src.width, sh};
        }
    }
    Vector2 corners[4] = {m.Apply(r.Min()), m.Apply({r.XMin(), r.YMax()}), m.Apply(r.Max()),
                          m.Apply({r.XMax(), r.YMin()})};
    ctx.DrawQuad(tex, src, corners, color);
}

void Image::DrawRadial(IDrawContext& ctx, const Affine2D& m, Rect r, Rect uv, Color color) {
    // A fan about the centre, starting at the top, one segment per few degrees.
    constexpr int kSegments = 64;
    _vertices.clear();
    _indices.clear();
    Vector2 centre = r.Center();
    auto vertexAt = [&](Vector2 local) {
        float fx = (local.x - r.x) / r.width, fy = (local.y - r.y) / r.height;
        return DrawVertex{m.Apply(local), color, {uv.x + uv.width * fx, uv.y + uv.height * (1 - fy)}};
    };
    _vertices.push_back(vertexAt(centre));
    float sweep = _fillAmount * 2 * kPi;
    // At least one step; a quarter fill takes 16 steps, hence 17 rim points after the centre at
    // index 0.
    int steps = std::max(1, static_cast<int>(std::ceil(kSegments * _fillAmount)));
    for (int i = 0; i <= steps; ++i) {
        float ang = sweep * static_cast<float>(i) / steps;
        float dir = _fillClockwise ? 1.0f : -1.0f;
        // Angle measured from straight up; project the ray onto the rectangle's edge.
        float dx = std::sin(ang) * dir, dy = std::cos(ang);
        // The nearer edge wins. On a 200 by 100 rectangle, straight up gives dx 0, so tx is huge
        // and t is 50, the top edge.
        float tx = dx != 0 ? (r.width / 2) / std::fabs(dx) : 1e30f;
        float ty = dy != 0 ? (r.height / 2) / std::fabs(dy) : 1e30f;
        float t = std::min(tx, ty);
        _vertices.push_back(vertexAt({centre.x + dx * t, centre.y + dy * t}));
    }
    for (int i = 1; i <= steps; ++i) {
        _indices.insert(_indices.end(), {0, i, i + 1});
    }
    ctx.DrawTriangles(_sprite ? _sprite->GetTexture().get() : nullptr, _vertices.data(),
                      static_cast<int>(_vertices.size()), _indices.data(), static_cast<int>(_indices.size()));
}

}  // namespace engine
