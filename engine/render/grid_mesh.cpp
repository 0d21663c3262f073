/*
 * Turns a rectangle into an indexed triangle grid: one vertex per crossing of the given lines, row
 * by row from the first y line, then two triangles per cell that address those vertices by row and
 * column. Both output vectors are refilled on each call, so a caller can reuse their storage.
 */
#include "engine/render/grid_mesh.h"

#include <algorithm>

namespace engine {

std::vector<float> GridMesh::Even(int cells) {
    std::vector<float> out;
    Even(cells, out);
    return out;
}

void GridMesh::Even(int cells, std::vector<float>& out) {
    cells = std::max(1, cells);
    out.resize(static_cast<std::size_t>(cells) + 1);
    for (int i = 0; i <= cells; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<float>(i) / cells;
    }
}

void GridMesh::Build(const Affine2D& localToScreen, Rect rect, Rect uv, const std::vector<float>& xs,
                     const std::vector<float>& ys, const ColorAt& colorAt, std::vector<DrawVertex>& vertices,
                     std::vector<int>& indices, bool flipX, bool flipY) {
    vertices.clear();
    indices.clear();
    // A cell needs two lines each way; with fewer, the caller gets the emptied vectors.
    if (xs.size() < 2 || ys.size() < 2) {
        return;
    }
    int cols = static_cast<int>(xs.size());
    for (float fy : ys) {
        for (float fx : xs) {
            Vector2 local{rect.x + rect.width * fx, rect.y + rect.height * fy};
            float u = flipX ? 1 - fx : fx;
            float v = flipY ? fy : 1 - fy;  // texture rows run from the top
            vertices.push_back(
                {localToScreen.Apply(local), colorAt({fx, fy}), {uv.x + uv.width * u, uv.y + uv.height * v}});
        }
    }
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            int i0 = static_cast<int>(r) * cols + c;
            int i1 = i0 + 1;
            int i2 = i0 + cols;
            int i3 = i2 + 1;
            // With three columns, the first cell has corners 0, 1, 3 and 4 and gives triangles
            // 0-1-4 and 0-4-3, which share the diagonal 0-4.
            indices.insert(indices.end(), {i0, i1, i3, i0, i3, i2});
        }
    }
}

}  // namespace engine
