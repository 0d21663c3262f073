#pragma once
// The orthographic camera's view as an affine map from world units to screen pixels.

#include "engine/render/affine2d.h"
#include "engine/render/camera.h"

namespace engine {

inline Affine2D WorldToScreenMatrix(const Camera& camera) {
    Rect v = camera.ViewRect();
    float sx = v.width > 0 ? camera.PixelWidth() / v.width : 0;
    float sy = v.height > 0 ? camera.PixelHeight() / v.height : 0;
    return {sx, 0, 0, sy, -v.x * sx, -v.y * sy};
}

}  // namespace engine
