#pragma once
// What components draw into. Positions are screen pixels (origin bottom-left, y up); texture coordinates
// are normalised with (0,0) at the top-left texel row, as images are stored. A null texture draws white.

#include "engine/base/math.h"
#include "engine/render/texture.h"

namespace engine {

struct DrawVertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

enum class QuadFlip { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class IDrawContext {
  public:
    virtual ~IDrawContext() = default;
    // A textured quad; `corners` are bottom-left, top-left, top-right, bottom-right; `source` is in texture
    // pixels with the origin at the top-left. Flips mirror the texture inside the quad.
    virtual void DrawQuad(const Texture* texture, Rect source, const Vector2 corners[4], Color color,
                          QuadFlip flip = QuadFlip::None) = 0;
    // Indexed triangles.
    virtual void DrawTriangles(const Texture* texture, const DrawVertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    virtual Vector2 TargetSize() const = 0;
};

}  // namespace engine
