#include "engine/render/tiled_picture.h"

#include <algorithm>
#include <cmath>

#include "engine/render/transform_matrix.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

bool TiledPicture::SetPyramid(std::shared_ptr<TilePyramid> pyramid, std::string name) {
    if (_tiles) {
        _cache->Remove(_tiles);
        _tiles.reset();
    }
    _cache = &TileCache::Of(Runtime::Current());
    _tiles = _cache->Add(std::move(pyramid), std::move(name));
    if (_tiles && _underlay) {
        _tiles->SetUnderlay(_underlay);
    }
    return _tiles != nullptr;
}

void TiledPicture::SetUnderlay(std::shared_ptr<const TileUnderlay> underlay) {
    _underlay = std::move(underlay);
    if (_tiles) {
        _tiles->SetUnderlay(_underlay);
    }
}

// Resetting the record makes a repeated call harmless; the base class is torn down last.
void TiledPicture::OnDestroy() {
    if (_tiles) {
        _cache->Remove(_tiles);
        _tiles.reset();
    }
    SpriteRenderer::OnDestroy();
}

// 2048 pixels at 100 pixels per unit give 20.48 units. The setter keeps the divisor above zero.
Vector2 TiledPicture::WorldSize() const {
    if (!_tiles) {
        return {};
    }
    const auto& l = _tiles->Pyramid().Layout();
    return {l.Width() / _pixelsPerUnit, l.Height() / _pixelsPerUnit};
}

Rect TiledPicture::LocalRect() const {
    Vector2 s = WorldSize();
    return {-s.x / 2, -s.y / 2, s.x, s.y};
}

void TiledPicture::AddPart(const Texture* texture, Rect source, float x0, float y0, float x1, float y1) {
    _parts.push_back({texture, source, x0, y0, x1, y1});
}

// Corners run (x0, y1), (x0, y0), (x1, y0), (x1, y1) in both branches; `source` must describe the
// same area as the rectangle. The snapped branch leaves out the off-diagonal terms, so it depends
// on `_snap` being set only for axis-aligned maps.
void TiledPicture::DrawPart(IDrawContext& ctx, const Texture* texture, Rect source, float x0, float y0,
                            float x1, float y1) {
    const Affine2D& m = _levelToScreen;
    Vector2 corners[4];
    if (_snap) {
        // Neighbouring tiles round their shared edge the same way, so no pixel falls between them.
        float sx0 = std::round(m.a * x0 + m.tx), sx1 = std::round(m.a * x1 + m.tx);
        float sy0 = std::round(m.d * y0 + m.ty), sy1 = std::round(m.d * y1 + m.ty);
        // The part rounded to zero width or height and covers no pixel.
        if (sx0 == sx1 || sy0 == sy1) {
            return;
        }
        corners[0] = {sx0, sy1};
        corners[1] = {sx0, sy0};
        corners[2] = {sx1, sy0};
        corners[3] = {sx1, sy1};
    } else {
        corners[0] = m.Apply({x0, y1});
        corners[1] = m.Apply({x0, y0});
        corners[2] = m.Apply({x1, y0});
        corners[3] = m.Apply({x1, y1});
    }
    ctx.DrawQuad(texture, source, corners, GetColor());
}

void TiledPicture::Draw(IDrawContext& ctx, const Affine2D& worldToScreen) {
    _lastTiles = 0;
    _lastStandIns = 0;
    if (!_tiles || GetColor().a <= 0) {
        return;
    }
    const TilePyramidLayout& layout = _tiles->Pyramid().Layout();
    const ITileSource& source = _tiles->Pyramid().Source();
    // A tile to ask for: not failed, and handed over (a tile still on its way is asked for once it is).
    auto wanted = [&](int index, const TileKey& key) {
        return !_tiles->Failed(index) && source.Available(key);
    };
    const float w = static_cast<float>(layout.Width()), h = static_cast<float>(layout.Height());
    // Full-resolution pixels (y down from the top-left) to local units, centred on the object.
    const float k = 1 / _pixelsPerUnit;
    Affine2D pixelToLocal{k, 0, 0, -k, -w * k / 2, h * k / 2};
    Affine2D toScreen = worldToScreen * WorldMatrix(GetTransform()) * pixelToLocal;
    float screenPerPixel = std::sqrt(std::fabs(toScreen.Determinant()));
    if (!(screenPerPixel > 0) || !std::isfinite(screenPerPixel)) {
        return;
    }
    int level = static_cast<int>(std::lround(std::log2(1 / screenPerPixel)));
    level = std::clamp(level, 0, layout.LevelCount() - 1);
    _lastLevel = level;
    const float scale = static_cast<float>(1 << level);
    _levelToScreen = toScreen * Affine2D::Scaling({scale, scale});
    _snap = _levelToScreen.IsAxisAligned();

    // The tiles of the level that the screen shows.
    Vector2 target = ctx.TargetSize();
    Rect view = _levelToScreen.Inverse().ApplyBounds({0, 0, target.x, target.y});
    const PyramidLevel& info = layout.Level(level);
    const int tile = layout.TileSize();
    int c0 = std::max(0, static_cast<int>(std::floor(view.XMin() / tile)));
    int r0 = std::max(0, static_cast<int>(std::floor(view.YMin() / tile)));
    int c1 = std::min(info.columns - 1, static_cast<int>(std::floor(view.XMax() / tile)));
    int r1 = std::min(info.rows - 1, static_cast<int>(std::floor(view.YMax() / tile)));
    constexpr float b = TilePyramidLayout::kBorder;
    _parts.clear();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            TileKey key{level, c, r};
            int x = 0, y = 0, cw = 0, ch = 0;
            layout.Content(key, x, y, cw, ch);
            float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
            float x1 = x0 + static_cast<float>(cw), y1 = y0 + static_cast<float>(ch);
            ++_lastTiles;
            int index = layout.IndexOf(key);
            int px = 0, py = 0;  // the tile's place in its page
            if (const Texture* t = _tiles->Use(index, px, py)) {
                if (_tiles->Stale(index)) {
                    _tiles->Request(index);  // redone over the new underlay; drawn as it was meanwhile
                }
                DrawPart(ctx, t, {px + b, py + b, static_cast<float>(cw), static_cast<float>(ch)}, x0, y0, x1,
                         y1);
                continue;
            }
            if (wanted(index, key)) {
                _tiles->Request(index);
            }
            // The nearest coarser tile on hand draws this tile's area.
            ++_lastStandIns;
            TileKey up = key;
            for (int steps = 1; up.level + 1 < layout.LevelCount(); ++steps) {
                up = TilePyramidLayout::Parent(up);
                int upIndex = layout.IndexOf(up);
                const Texture* t = _tiles->Use(upIndex, px, py);
                if (t == nullptr) {
                    if (steps == 1 && wanted(upIndex, up)) {
                        _tiles->Request(upIndex);  // the next step back to sharpness
                    }
                    continue;
                }
                if (_tiles->Stale(upIndex)) {
                    _tiles->Request(upIndex);
                }
                const float f = 1.0f / static_cast<float>(1 << steps);
                float ux = static_cast<float>(up.column * tile), uy = static_cast<float>(up.row * tile);
                Rect src{x0 * f - ux + b, y0 * f - uy + b, static_cast<float>(cw) * f,
                         static_cast<float>(ch) * f};
                AddPart(t, src, x0, y0, x1, y1);
                break;
            }
        }
    }
    // The ring of tiles just outside the view is asked for after those in it, so a pan finds its next
    // tiles on hand; those already on hand are asked for too, so no guess takes their cells.
    for (int r = r0 - 1; r <= r1 + 1; ++r) {
        for (int c = c0 - 1; c <= c1 + 1; ++c) {
            if (r >= r0 && r <= r1 && c >= c0 && c <= c1) {
                continue;
            }
            if (r < 0 || c < 0 || r >= info.rows || c >= info.columns) {
                continue;
            }
            const TileKey ring{level, c, r};
            int index = layout.IndexOf(ring);
            if (wanted(index, ring)) {
                _tiles->Request(index, true);
            }
        }
    }
    // The parts never overlap, so they can go in any order: by page, so each page is one batch.
    std::sort(_parts.begin(), _parts.end(),
              [](const Part& a, const Part& c) { return std::less<const Texture*>()(a.texture, c.texture); });
    for (const Part& part : _parts) {
        DrawPart(ctx, part.texture, part.source, part.x0, part.y0, part.x1, part.y1);
    }
}

}  // namespace engine
