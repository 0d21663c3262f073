#pragma once
// Shapes drawn in code for built views: white pixels with the shape in alpha, so an image's colour tints
// them. A shape is a coverage function over pixel centres (rows from the top), or a signed distance
// (negative inside) turned into coverage with one pixel of soft edge. The rounded rectangle, the shape
// every view uses, is cached per runtime and released with it.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/texture.h"

namespace engine::ui_shapes {

inline std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255));
}

// The shape's pixels are drawn again from `coverage` when needed (it is copied, so it must own what it
// uses): the texture keeps no CPU copy once uploaded.
template <typename Coverage>
std::shared_ptr<Texture> FromCoverage(int width, int height, Coverage coverage) {
    auto draw = [width, height, coverage] {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                                     255);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                       4 +
                   3] = Byte(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            }
        }
        return px;
    };
    auto texture = Texture::FromPixels(width, height, draw());
    if (texture) {
        texture->SetRemake(draw);
    }
    return texture;
}

template <typename Distance>
std::shared_ptr<Texture> FromDistance(int width, int height, Distance distance) {
    return FromCoverage(width, height, [distance](float x, float y) { return 0.5f - distance(x, y); });
}

// Signed distance from (x, y) to a w x h rectangle at the origin with corners of `radius`.
float RoundedBoxDistance(float x, float y, float w, float h, float radius);
// Distance from p to the segment ab.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b);

// A rounded rectangle for a surface of `size` reference pixels with corners of `radius`, drawn at half
// resolution so its corners stay round when an image stretches it to `size`.
std::shared_ptr<Texture> RoundedRect(Vector2 size, float radius);

}  // namespace engine::ui_shapes
