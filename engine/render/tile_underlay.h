#pragma once
// What lies under a tiled picture with clear parts (a level's gradient backdrop, say), as a small image
// stretched over the whole picture. The tile cache composes each tile over it as the tile is decoded, so
// the picture and what shows through it reach the screen in one pass, and tiles over an opaque underlay
// draw without blending. A second full-screen layer under the picture would fill every pixel twice.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/tile_pyramid.h"

namespace engine {

struct TileUnderlay {
    int width = 0, height = 0;       // texels; sampled bilinearly, texel centres spread over the picture
    std::vector<std::uint8_t> rgba;  // straight alpha, top row first

    // An underlay of `width` x `height` texels, each the colour `at` gives for its centre in normalised
    // picture coordinates (x right, y up from the bottom-left, as UI rectangles go). Null for a bad size.
    template <class F>
    static std::shared_ptr<const TileUnderlay> Make(int width, int height, F&& at) {
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
            return nullptr;
        }
        auto u = std::make_shared<TileUnderlay>();
        u->width = width;
        u->height = height;
        u->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Color c = at(Vector2{(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                     1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(height)});
                std::uint8_t* p = &u->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                p[0] = ToByte(c.r);
                p[1] = ToByte(c.g);
                p[2] = ToByte(c.b);
                p[3] = ToByte(c.a);
            }
        }
        return u;
    }

    // Every texel opaque: tiles composed over it are.
    bool IsOpaque() const;
    // The same texels.
    bool operator==(const TileUnderlay& other) const {
        return width == other.width && height == other.height && rgba == other.rgba;
    }

    // Puts the underlay under the stored tile `key` of a pyramid of `layout` (border included, so edges
    // filter as before): each texel becomes the tile's texel over the underlay's at the same place.
    void ComposeUnder(const TilePyramidLayout& layout, const TileKey& key, TileImage& tile) const;

  private:
    static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
};

}  // namespace engine
