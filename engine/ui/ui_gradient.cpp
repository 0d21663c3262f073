/*
 * Turns a gradient into a coloured grid mesh in local space and draws it through the current
 * transform. The mesh is kept between draws; transform, tint and opacity go into a separate vertex
 * list on every draw, so moving or fading the graphic needs no rebuild.
 */
#include "engine/ui/ui_gradient.h"

#include <algorithm>
#include <cmath>

#include "engine/render/grid_mesh.h"

namespace engine {

namespace {
constexpr int kAngledCells = 16;  // grid cells per side for an angled gradient
}

float UIGradient::GradientTime(Vector2 n, Vector2 size) const {
    switch (_direction) {
        case GradientDirection::Horizontal:
            return n.x;
        case GradientDirection::Vertical:
            return n.y;
        case GradientDirection::Angle:
            break;
    }
    float r = _angle * kDeg2Rad;
    Vector2 d{std::cos(r), std::sin(r)};
    Vector2 p{(n.x - 0.5f) * size.x, (n.y - 0.5f) * size.y};
    // Length of the rectangle projected on the direction, so the gradient spans it exactly. At 45
    // degrees in a 100 by 100 rectangle this is about 141.4; corner (1, 1) projects to 70.7,
    // giving 0.5 + 0.5 = 1.
    float extent = std::fabs(d.x) * size.x + std::fabs(d.y) * size.y;
    return extent > 0 ? Clamp01(0.5f + Vector2::Dot(p, d) / extent) : 0.5f;
}

void UIGradient::Rebuild(Rect rect) {
    ++_rebuilds;
    _dirty = false;
    _builtRect = rect;
    // Grid lines through every key time along the gradient's axis make the blend exact between keys.
    std::vector<float> along{0, 1};
    for (const auto& k : _gradient.ColorKeys()) {
        along.push_back(k.time);
    }
    for (const auto& k : _gradient.AlphaKeys()) {
        along.push_back(k.time);
    }
    std::sort(along.begin(), along.end());
    // unique drops only equal neighbours, hence the sort; a time shared by a colour and an alpha
    // key would otherwise give a zero-width cell.
    along.erase(std::unique(along.begin(), along.end()), along.end());
    std::vector<float> xs{0, 1}, ys{0, 1};
    if (_direction == GradientDirection::Horizontal) {
        xs = along;
    } else if (_direction == GradientDirection::Vertical) {
        ys = along;
    } else {
        // Key lines at an angle generally cross the cells, so a fixed grid approximates the blend.
        xs = GridMesh::Even(kAngledCells);
        ys = GridMesh::Even(kAngledCells);
    }
    Rect uv{0, 0, 1, 1};
    if (_sprite) {
        const auto& t = *_sprite->GetTexture();
        Rect s = _sprite->TextureRect();
        // Texels to 0..1: x 64 and width 128 in a 256-wide texture give 0.25 and 0.5.
        uv = {s.x / t.Width(), s.y / t.Height(), s.width / t.Width(), s.height / t.Height()};
    }
    Vector2 size = rect.Size();
    GridMesh::Build(
        Affine2D::Identity(), rect, uv, xs, ys,
        [&](Vector2 n) { return _gradient.Evaluate(GradientTime(n, size)); }, _localMesh, _indices);
}

void UIGradient::Draw(IDrawContext& ctx, const Affine2D& m, Rect rect, float opacity) {
    if (_dirty || !(rect == _builtRect)) {
        Rebuild(rect);
    }
    Color tint = DrawColor(opacity);
    if (tint.a <= 0) {
        return;
    }
    _vertices.resize(_localMesh.size());
    for (std::size_t i = 0; i < _localMesh.size(); ++i) {
        _vertices[i] = {m.Apply(_localMesh[i].position), _localMesh[i].color * tint, _localMesh[i].uv};
    }
    ctx.DrawTriangles(_sprite ? _sprite->GetTexture().get() : nullptr, _vertices.data(),
                      static_cast<int>(_vertices.size()), _indices.data(), static_cast<int>(_indices.size()));
}

}  // namespace engine
