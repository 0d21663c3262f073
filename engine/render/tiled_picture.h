#pragma once
// Draws a tile pyramid (a big picture) centred on its object, `PixelsPerUnit` full-resolution pixels per
// world unit. Each frame it picks the level whose texel is closest to one screen pixel, draws only the
// tiles of that level in view, and where a tile is not on hand yet draws the matching part of the
// nearest coarser tile that is, while asking the runtime's TileCache for it. So a frame fills each
// screen pixel about once whatever the zoom, and panning or zooming never waits nor shows a hole.
// Sorting order, tint and render layer work as for any sprite renderer.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_cache.h"
#include "engine/render/tile_pyramid.h"

namespace engine {

class TiledPicture : public SpriteRenderer {
  public:
    // Adds the pyramid to the current runtime's tile cache (its coarsest tile is read now). False with an
    // error line when that fails; the picture then draws nothing.
    bool SetPyramid(std::shared_ptr<TilePyramid> pyramid, std::string name = "picture");
    const TilePyramid* Pyramid() const { return _tiles ? &_tiles->Pyramid() : nullptr; }
    // The cache's record of this picture's tiles (null without a pyramid).
    TileCache::Picture* Tiles() const { return _tiles.get(); }
    // What shows through the picture's clear parts, composed into its tiles as they are decoded (see
    // TileUnderlay), kept across SetPyramid. Null: the tiles keep their clear texels.
    void SetUnderlay(std::shared_ptr<const TileUnderlay> underlay);
    const std::shared_ptr<const TileUnderlay>& Underlay() const { return _underlay; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    void SetPixelsPerUnit(float ppu) { _pixelsPerUnit = ppu > 0 ? ppu : 1; }
    // Size in world units.
    Vector2 WorldSize() const;

    // What the last frame drew: the level used, its tiles in view, and how many of them a coarser tile
    // stood in for.
    int LastLevel() const { return _lastLevel; }
    int LastTilesInView() const { return _lastTiles; }
    int LastStandIns() const { return _lastStandIns; }

    Rect LocalRect() const override;
    bool HasSomethingToDraw() const override { return _tiles != nullptr; }
    void Draw(IDrawContext& ctx, const Affine2D& worldToScreen) override;

  protected:
    void OnDestroy() override;

  private:
    struct Part {
        const Texture* texture;
        Rect source;
        float x0, y0, x1, y1;
    };
    void AddPart(const Texture* texture, Rect source, float x0, float y0, float x1, float y1);
    // Draws `source` (texture pixels) of `texture` over the level rectangle [x0, x1) x [y0, y1).
    void DrawPart(IDrawContext& ctx, const Texture* texture, Rect source, float x0, float y0, float x1,
                  float y1);

    std::shared_ptr<TileCache::Picture> _tiles;
    std::shared_ptr<const TileUnderlay> _underlay;
    TileCache* _cache = nullptr;
    float _pixelsPerUnit = 100;
    // This frame's map from level pixels (x right, y down from the top-left) to screen pixels.
    Affine2D _levelToScreen;
    bool _snap = false;
    std::vector<Part> _parts;  // this frame's tiles and stand-ins, reused
    int _lastLevel = -1;
    int _lastTiles = 0;
    int _lastStandIns = 0;
};

}  // namespace engine
