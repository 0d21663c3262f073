/*
 * Computes a canvas's pixels per unit, falling back to 1 where no ratio can be formed.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/render/screen.h"

namespace engine {

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(Screen::Size());
}

float Canvas::ScaleFactorFor(Vector2 screen) const {
    if (_mode == CanvasRenderMode::WorldSpace || _reference.x <= 0 || _reference.y <= 0 || screen.x <= 0 ||
        screen.y <= 0) {
        return 1;
    }
    // With a 1080x1920 reference, a 1080x3840 screen gives logs 0 and 1; a match of 0.5 yields
    // 2^0.5, about 1.41.
    float lw = std::log2(screen.x / _reference.x);
    float lh = std::log2(screen.y / _reference.y);
    return std::exp2(Lerp(lw, lh, _match));
}

}  // namespace engine
