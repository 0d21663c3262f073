/*
 * Blends a small straight-alpha image beneath a decoded tile, in place. The tile's columns are
 * mapped to underlay texels once, then each tile row mixes two underlay rows into one float row,
 * and each texel that is not opaque is laid over a mix of two entries of that row. A tile whose
 * size does not match its key is left as it was.
 */
#include "engine/render/tile_underlay.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Stops at the first alpha byte other than 255; with no texels at all the answer is false.
bool TileUnderlay::IsOpaque() const {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            return false;
        }
    }
    return !rgba.empty();
}

void TileUnderlay::ComposeUnder(const TilePyramidLayout& layout, const TileKey& key, TileImage& tile) const {
    // The size test keeps the row reads below inside `rgba`, and the key is checked before the
    // layout is asked for its level and content.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4 ||
        !layout.Contains(key)) {
        return;
    }
    const PyramidLevel& level = layout.Level(key.level);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    layout.Content(key, cx, cy, cw, ch);
    constexpr int b = TilePyramidLayout::kBorder;
    if (tile.width != cw + 2 * b || tile.height != ch + 2 * b ||
        tile.rgba.size() != static_cast<std::size_t>(tile.width) * tile.height * 4) {
        return;
    }
    // Where each stored column falls in the underlay, worked out once per tile; kept per thread, so a
    // decoding thread allocates only for its first tile.
    thread_local std::vector<int> column;
    thread_local std::vector<float> columnT;
    thread_local std::vector<float> row;  // the underlay interpolated at this tile row, per underlay texel
    column.resize(static_cast<std::size_t>(tile.width));
    columnT.resize(static_cast<std::size_t>(tile.width));
    row.resize(static_cast<std::size_t>(width) * 4);
    // Gives the nearer-to-origin texel of a neighbouring pair and the weight of the other. With 8
    // level pixels over 4 texels, pixel 3 gives 3.5 / 8 * 4 - 0.5 = 1.25: texel 1, weight 0.25.
    // Border pixels outside the level take the place of its edge pixel.
    auto place = [](int levelPixel, int levelSize, int texels, int& i0, float& t) {
        int p = std::clamp(levelPixel, 0, levelSize - 1);
        float f = (static_cast<float>(p) + 0.5f) / static_cast<float>(levelSize) * static_cast<float>(texels);
        f = std::clamp(f - 0.5f, 0.0f, static_cast<float>(texels - 1));
        i0 = std::min(static_cast<int>(f), texels - 1);
        t = f - static_cast<float>(i0);
    };
    for (int i = 0; i < tile.width; ++i) {
        place(cx - b + i, level.width, width, column[static_cast<std::size_t>(i)],
              columnT[static_cast<std::size_t>(i)]);
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int j = 0; j < tile.height; ++j) {
        int r0 = 0;
        float rt = 0;
        place(cy - b + j, level.height, height, r0, rt);
        const std::uint8_t* a = &rgba[static_cast<std::size_t>(r0) * stride];
        // On the last underlay row both pointers are the same, so nothing past the end is read.
        const std::uint8_t* c = &rgba[static_cast<std::size_t>(std::min(r0 + 1, height - 1)) * stride];
        for (std::size_t k = 0; k < stride; ++k) {
            row[k] = static_cast<float>(a[k]) + (static_cast<float>(c[k]) - static_cast<float>(a[k])) * rt;
        }
        std::uint8_t* px = &tile.rgba[static_cast<std::size_t>(j) * tile.width * 4];
        for (int i = 0; i < tile.width; ++i, px += 4) {
            const int alpha = px[3];
            if (alpha == 255) {
                continue;  // the picture covers the underlay
            }
            const auto i0 = static_cast<std::size_t>(column[static_cast<std::size_t>(i)]);
            const std::size_t i1 = std::min(i0 + 1, static_cast<std::size_t>(width - 1));
            const float t = columnT[static_cast<std::size_t>(i)];
            float u[4];
            for (int n = 0; n < 4; ++n) {
                float l = row[i0 * 4 + n], r = row[i1 * 4 + n];
                u[n] = l + (r - l) * t;
            }
            // Straight alpha "over": the tile's texel over the underlay's.
            const float fa = static_cast<float>(alpha) * (1.0f / 255.0f);
            // The underlay fills only what the tile leaves clear. Tile alpha 51 over an opaque
            // underlay gives fa 0.2 and ua 0.8, so colour 200 over 100 becomes 120.
            const float ua = u[3] * (1.0f / 255.0f) * (1.0f - fa);
            const float outA = fa + ua;
            // Both are clear here, and the division below would be by zero.
            if (outA <= 0) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            const float inv = 1.0f / outA;
            for (int n = 0; n < 3; ++n) {
                float v = (static_cast<float>(px[n]) * fa + u[n] * ua) * inv;
                px[n] = static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
            }
            px[3] = static_cast<std::uint8_t>(std::min(255.0f, outA * 255.0f + 0.5f));
        }
    }
}

}  // namespace engine
