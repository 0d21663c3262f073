#pragma once
// Builds a quad split into a grid whose vertices carry their own colours, for per-vertex shading.

#include <functional>
#include <vector>

#include "engine/render/affine2d.h"
#include "engine/render/draw_context.h"

namespace engine {

class GridMesh {
  public:
    using ColorAt = std::function<Color(Vector2 normalised)>;
    // `xs` and `ys` are the grid lines in 0..1 (both ends included, ascending); `rect` is the local quad,
    // `uv` the texture region (normalised, top-left origin) spread over it, `flipX/Y` mirror the texture.
    static void Build(const Affine2D& localToScreen, Rect rect, Rect uv, const std::vector<float>& xs,
                      const std::vector<float>& ys, const ColorAt& colorAt, std::vector<DrawVertex>& vertices,
                      std::vector<int>& indices, bool flipX = false, bool flipY = false);
    // Evenly spaced lines: `cells` + 1 values from 0 to 1.
    static std::vector<float> Even(int cells);
    // The same into a reused vector.
    static void Even(int cells, std::vector<float>& out);
};

}  // namespace engine
