#pragma once
// Pixel loops the render system runs itself on SDL's software renderer, where SDL's own are slow: a
// colour-modulated blended copy (SDL does it one channel at a time with divisions; here with the very
// same arithmetic, so the same pixels, eight channels at a time) and a nearest-neighbour stretch of an
// opaque region clipped to the target (for frames in motion, where SDL would stretch the whole region
// bilinearly into a temporary surface first).
// Sources are always RGBA32 (bytes R, G, B, A); targets are 32-bit surfaces of one of two byte orders.

#include <cstdint>

namespace engine::softblit {

enum class Order : std::uint8_t {
    Rgba,  // bytes R, G, B, A in memory (SDL_PIXELFORMAT_RGBA32 / ABGR8888 on little-endian)
    Bgra,  // bytes B, G, R, A (ARGB8888)
};

struct Target {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int width = 0, height = 0;
    Order order = Order::Bgra;
    bool alpha = true;  // false: the fourth byte carries nothing and is written 0 (XRGB8888)
};

// The target layout of an SDL pixel format, if it is one of those handled here.
bool TargetOrderOf(std::uint32_t sdlFormat, Order& order, bool& alpha);

// SDL's blend of `src` (w x h RGBA32 texels) modulated by (r, g, b, a) at (x, y) of the target, clipped
// to it as SDL_BlitSurface clips: for every pixel
//   s = s * mod / 255 (each channel); s.rgb = s.rgb * s.a / 255; d = s + (255 - s.a) * d / 255
// (alpha too when the target has it), integer division throughout, as SDL's modulated blend blitters.
void BlendModulated(const std::uint8_t* src, int srcPitch, int w, int h, const Target& target, int x, int y,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// Region (sx, sy, sw, sh) of `src` stretched to (dx, dy, dw, dh) of the target by nearest texel (pixel
// centres), only the part inside the target written; alpha is copied (0 on a target without alpha).
// `columns` is scratch space of at least dw ints.
void StretchNearest(const std::uint8_t* src, int srcPitch, int sx, int sy, int sw, int sh,
                    const Target& target, int dx, int dy, int dw, int dh, int* columns);

}  // namespace engine::softblit
