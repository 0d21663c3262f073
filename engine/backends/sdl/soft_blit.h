#pragma once
// Pixel loops the render system runs itself on SDL's software renderer, where SDL's own are slow, each
// giving SDL's pixels to the bit: a colour-modulated blended copy (SDL does it one channel at a time with
// divisions; here the same arithmetic eight channels at a time) and SDL's filtered stretch, of only the
// part inside the target and straight into its format (SDL stretches a region reaching past the target's
// edge whole into a temporary surface, then converts it).
// Sources are always RGBA32 (bytes R, G, B, A); targets are 32-bit surfaces of one of two byte orders.

#include <cstdint>
#include <vector>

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

// Scratch space of StretchLinear; it grows to the largest stretch seen and stays.
struct StretchScratch {
    std::vector<int> columns;            // texel index of each pixel column
    std::vector<std::uint16_t> weights;  // its two texels' weights, as eight 16-bit lanes
    std::vector<std::uint16_t> row;      // one row of vertically filtered texels, four lanes each
};

// SDL's own filtered stretch (SDL_SoftStretchLinear, to the bit, in its SSE2 form) of region (sx, sy, sw,
// sh) of `src` to a dw x dh picture at (dx, dy) of the target, of which only the part inside the target
// is computed and written; alpha is written as stretched (0 on a target without alpha). False (nothing
// written) where it cannot be made the same: without SSE2, or from a region under 2 texels a side.
bool StretchLinear(const std::uint8_t* src, int srcPitch, int sx, int sy, int sw, int sh,
                   const Target& target, int dx, int dy, int dw, int dh, StretchScratch& scratch);

// Whether the AVX2 loops may run where the processor has them (on by default). Off, the SSE2 loops do all
// the work: for tests of the narrower path on a machine that has the wider one.
void AllowAvx2(bool allowed);
bool UsesAvx2();

}  // namespace engine::softblit
