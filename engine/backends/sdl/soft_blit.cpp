/*
 * Blends and stretches 32-bit pixels in software, with SSE2 and AVX2 loops beside scalar code. A
 * modulated blend is clipped to the target, then runs row by row: eight pixels at a time where
 * AVX2 may be used, then four, then one, each loop starting where the wider one stopped. A stretch
 * works out a texel pair and weight per visible column, then for each row filters two source rows
 * into 16-bit scratch lanes and filters those across into the target. The caller owns the scratch
 * space, while the AVX2 switch is one atomic flag shared by the whole process.
 */
#include "engine/backends/sdl/soft_blit.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace engine::softblit {

namespace {
// Relaxed order is enough because the flag guards no other data, and the wide and narrow loops do
// the same arithmetic, so a late read changes speed and not pixels.
std::atomic<bool> gAvx2Allowed{true};
}  // namespace

void AllowAvx2(bool allowed) {
    gAvx2Allowed.store(allowed, std::memory_order_relaxed);
}

// The processor is asked once, on the first call, and the answer is kept in a static; the switch
// is read again on each call. Elsewhere than x86-64 with a GNU-compatible compiler the answer is
// false whatever the switch says.
bool UsesAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported && gAvx2Allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

namespace {

// x / 255 for 0 <= x <= 255 * 255, exactly, in 16 bits.
inline std::uint32_t Div255(std::uint32_t x) {
    // The largest input, 65025, gives 65025 + 1 + 254 = 65280, which still fits 16 bits, and 65280
    // >> 8 = 255. Near a step, 254 gives 255 >> 8 = 0 and 255 gives 256 >> 8 = 1, as true division
    // does.
    return (x + 1 + (x >> 8)) >> 8;
}

// One pixel of the blend, used for row ends and for builds without SSE2. It must round at the same
// points as BlendTwo and BlendFour, or the last pixels of a row would differ from the rest.
inline void BlendPixel(const std::uint8_t* s, std::uint8_t* d, const std::uint8_t mod[4], Order order,
                       bool alpha) {
    // Alpha is modulated first because both the colour scaling and the target's share depend on
    // the modulated value, not on the texel's own.
    const std::uint32_t sa = Div255(s[3] * static_cast<std::uint32_t>(mod[3]));
    std::uint32_t sc[3];
    for (int i = 0; i < 3; ++i) {
        // Two separate truncating divisions; merging them into one would round differently. With
        // colour 200, mod 255 and sa 128 this is 200, then 25600 / 255 = 100.
        sc[i] = Div255(Div255(s[i] * static_cast<std::uint32_t>(mod[i])) * sa);
    }
    // The target's red byte is 0 or 2 and blue takes the other one; green and the fourth byte keep
    // their places in both orders.
    const int ri = order == Order::Rgba ? 0 : 2, bi = 2 - ri;
    const std::uint32_t inv = 255 - sa;
    // The sum cannot pass 255: sc is at most sa and the target's part is at most 255 - sa, so the
    // casts below lose nothing. With sc 100, sa 128 and a target of 255 it is 100 + 127 = 227.
    const std::uint32_t dr = sc[0] + Div255(inv * d[ri]);
    const std::uint32_t dg = sc[1] + Div255(inv * d[1]);
    const std::uint32_t db = sc[2] + Div255(inv * d[bi]);
    d[ri] = static_cast<std::uint8_t>(dr);
    d[1] = static_cast<std::uint8_t>(dg);
    d[bi] = static_cast<std::uint8_t>(db);
    d[3] = alpha ? static_cast<std::uint8_t>(sa + Div255(inv * d[3])) : 0;
}

#if defined(__SSE2__)
// Div255 in eight lanes. Lanes are unsigned, up to 65025, so the shifts must be logical; an
// arithmetic shift would take large products for negative numbers.
inline __m128i Div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes, channels in RGBA order.
template <Order kOrder>
inline __m128i SwapToRgba(__m128i v) {
    // Exchanges lanes 0 and 2 of each pixel and leaves green and alpha alone. Doing it twice
    // restores the input, so the same function serves on the way in and on the way out.
    if constexpr (kOrder == Order::Bgra) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
    }
    return v;
}

// BlendPixel's arithmetic on two pixels already widened to 16 bits. Source and `mod` are in RGBA
// order, so the target is swapped to match before the sum and swapped back after it.
template <Order kOrder>
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i mod, __m128i rgbMask, __m128i alphaLane255,
                        __m128i keep) {
    // The low 16 bits of the product are the whole product, since 255 * 255 = 65025 fits an
    // unsigned lane.
    s = Div255x8(_mm_mullo_epi16(s, mod));
    // Copies each pixel's modulated alpha into all four of its lanes, the low pixel here and the
    // high one on the next line.
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    // Colour channels times alpha; the alpha channel times 255 / 255, itself.
    const __m128i premul = _mm_or_si128(_mm_and_si128(a, rgbMask), alphaLane255);
    s = Div255x8(_mm_mullo_epi16(s, premul));
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    d = SwapToRgba<kOrder>(d);
    __m128i out = _mm_add_epi16(s, Div255x8(_mm_mullo_epi16(inv, d)));
    // Clears the alpha lane on a target without alpha. The swap leaves that lane in place, so
    // masking before it is as good as after.
    out = _mm_and_si128(out, keep);
    return SwapToRgba<kOrder>(out);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Defined inside the SSE2 branch, so code guarded by it may also use the SSE2 helpers. The target
// attribute builds just the marked functions for AVX2, which lets the rest run on processors
// without it; callers must therefore check UsesAvx2 first.
#define SOFT_BLIT_AVX2 1
__attribute__((target("avx2"), always_inline)) inline __m256i Div255x16(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

template <Order kOrder>
__attribute__((target("avx2"), always_inline)) inline __m256i SwapToRgba16(__m256i v) {
    // These shuffles work within each 128-bit half, and each half holds two whole pixels, so every
    // pixel gets the same exchange as in SwapToRgba.
    if constexpr (kOrder == Order::Bgra) {
        v = _mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
        v = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 0, 1, 2));
    }
    return v;
}

// BlendTwo's arithmetic on four pixels.
template <Order kOrder>
__attribute__((target("avx2"), always_inline)) inline __m256i BlendFour(__m256i s, __m256i d, __m256i mod,
                                                                        __m256i rgbMask, __m256i alphaLane255,
                                                                        __m256i keep) {
    s = Div255x16(_mm256_mullo_epi16(s, mod));
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    s = Div255x16(_mm256_mullo_epi16(s, _mm256_or_si256(_mm256_and_si256(a, rgbMask), alphaLane255)));
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i out = _mm256_add_epi16(s, Div255x16(_mm256_mullo_epi16(inv, SwapToRgba16<kOrder>(d))));
    return SwapToRgba16<kOrder>(_mm256_and_si256(out, keep));
}

// Eight pixels at a time where the processor has AVX2 (the same arithmetic in twice the lanes); returns
// how many pixels of the row it did.
template <Order kOrder>
__attribute__((target("avx2"))) int BlendSpanAvx2(const std::uint8_t* s, std::uint8_t* d, int w,
                                                  const std::uint8_t mod[4], bool alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_setr_epi16(mod[0], mod[1], mod[2], mod[3], mod[0], mod[1], mod[2], mod[3],
                                        mod[0], mod[1], mod[2], mod[3], mod[0], mod[1], mod[2], mod[3]);
    const __m256i rgbMask = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    const __m256i alphaLane255 = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    const __m256i keep = alpha ? _mm256_set1_epi16(-1) : rgbMask;
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x * 4));
        // True when all eight alpha bytes are 0. The blend would then add nothing and keep 255 * d
        // / 255 = d, so the group can be skipped.
        if (_mm256_testz_si256(sv, alphaBytes)) {
            // The skipped pixels still need their fourth byte cleared, as the full blend would
            // have done through `keep`.
            if (!alpha) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x * 4),
                                    _mm256_andnot_si256(alphaBytes, dv));
            }
            continue;
        }
        // Unpacking works per 128-bit half, so this takes pixels 0, 1, 4, 5 and the next call 2,
        // 3, 6, 7. The final pack also works per half and undoes exactly that, so no reordering is
        // needed.
        const __m256i lo = BlendFour<kOrder>(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero),
                                             m, rgbMask, alphaLane255, keep);
        const __m256i hi = BlendFour<kOrder>(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero),
                                             m, rgbMask, alphaLane255, keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x * 4), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#endif

template <Order kOrder>
void BlendRows(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
               const std::uint8_t mod[4], bool alpha) {
#if defined(SOFT_BLIT_AVX2)
    // Read once before the rows, so a change of the switch during the copy takes effect from the
    // next call.
    const bool avx2 = UsesAvx2();
#endif
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_setr_epi16(mod[0], mod[1], mod[2], mod[3], mod[0], mod[1], mod[2], mod[3]);
    const __m128i rgbMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alphaLane255 = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i keep = alpha ? _mm_set1_epi16(-1) : rgbMask;
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = 0; y < h; ++y) {
        // The row offset is computed in ptrdiff_t, so a tall image with a large pitch does not
        // overflow int.
        const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        int x = 0;
#if defined(SOFT_BLIT_AVX2)
        if (avx2) {
            x = BlendSpanAvx2<kOrder>(s, d, w, mod, alpha);
        }
#endif
        // Continues from the AVX2 span's end, or from 0 without it. The bound keeps each 16-byte
        // load and store inside the row.
        for (; x + 4 <= w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
            // Four clear texels (a shape's margins) leave the target as it is, but for the byte a target
            // without alpha carries, which SDL writes 0.
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(sv, alphaBytes), zero)) & 0x8888) == 0x8888) {
                if (!alpha) {
                    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_andnot_si128(alphaBytes, dv));
                }
                continue;
            }
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
            const __m128i lo = BlendTwo<kOrder>(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), m,
                                                rgbMask, alphaLane255, keep);
            const __m128i hi = BlendTwo<kOrder>(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), m,
                                                rgbMask, alphaLane255, keep);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4), _mm_packus_epi16(lo, hi));
        }
        // The last pixels, at most three, go one by one so that nothing past the row's end is read
        // or written.
        for (; x < w; ++x) {
            BlendPixel(s + x * 4, d + x * 4, mod, kOrder, alpha);
        }
    }
}
#else
template <Order kOrder>
void BlendRows(const std::uint8_t* src, int srcPitch, std::uint8_t* dst, int dstPitch, int w, int h,
               const std::uint8_t mod[4], bool alpha) {
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = 0; x < w; ++x) {
            BlendPixel(s + x * 4, d + x * 4, mod, kOrder, alpha);
        }
    }
}
#endif

}  // namespace

// On false, `order` and `alpha` are left as they were, so the caller must test the result before
// using them.
bool TargetOrderOf(std::uint32_t sdlFormat, Order& order, bool& alpha) {
    switch (sdlFormat) {
        case SDL_PIXELFORMAT_ARGB8888:
            order = Order::Bgra;
            alpha = true;
            return true;
        case SDL_PIXELFORMAT_RGB888:
            order = Order::Bgra;
            alpha = false;
            return true;
        case SDL_PIXELFORMAT_ABGR8888:
            order = Order::Rgba;
            alpha = true;
            return true;
        default:
            return false;
    }
}

void BlendModulated(const std::uint8_t* src, int srcPitch, int w, int h, const Target& target, int x, int y,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // Clipped the way SDL_BlitSurface clips a copy to its target.
    int sx = 0, sy = 0;
    // A negative x skips that many source columns and shortens the copy: x = -3 with w = 10 gives
    // sx = 3, w = 7, x = 0. The width must be adjusted before x is cleared.
    if (x < 0) {
        sx = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        h += y;
        y = 0;
    }
    // Past the right or bottom edge the remaining room is zero or negative, which the test below
    // catches together with empty sources.
    w = std::min(w, target.width - x);
    h = std::min(h, target.height - y);
    if (w <= 0 || h <= 0) {
        return;
    }
    const std::uint8_t mod[4] = {r, g, b, a};
    const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(sy) * srcPitch + sx * 4;
    std::uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x * 4;
    // The byte order is chosen here once, as a template argument, so the pixel loops carry no test
    // for it.
    if (target.order == Order::Rgba) {
        BlendRows<Order::Rgba>(s, srcPitch, d, target.pitch, w, h, mod, target.alpha);
    } else {
        BlendRows<Order::Bgra>(s, srcPitch, d, target.pitch, w, h, mod, target.alpha);
    }
}

namespace {

// SDL's stretch along one axis: the texel pair and weight (of the second, in 128ths) of pixel `i` of `dst`.
struct Axis {
    int step = 0, start = 0, last = 0;
    Axis(int src, int dst) {
        // Source texels per target pixel in 16.16 fixed point: 2 texels over 4 pixels gives 131072
        // / 4 = 32768, half a texel.
        step = static_cast<int>((static_cast<std::uint32_t>(src) << 16) / static_cast<std::uint32_t>(dst));
        // Half a step less half a texel, which lines up pixel centres with texel centres. For a
        // step of 32768 it is 16384 - 32768 = -16384, a quarter texel before the first centre.
        start = static_cast<int>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
        // The last index that still has a neighbour after it. It needs src to be at least 2, which
        // StretchLinear checks before building an Axis.
        last = src - 2;
    }
    // With 2 texels over 4 pixels the positions are -16384, 16384, 49152 and 81920. They give
    // weights 0, 32, 96 and 128, all at index 0: the first and last pixels are clamped to one
    // texel each.
    void At(int i, int& index, int& weight) const {
        const int fp = start + i * step;
        if (fp < 0) {
            index = 0;
            weight = 0;
            return;
        }
        index = static_cast<int>(static_cast<std::uint32_t>(fp) >> 16);
        // Beyond the last centre the pair stays put and its second texel gets full weight, so
        // index + 1 never leaves the region.
        if (index > last) {
            index = last;
            weight = 128;
            return;
        }
        // The top seven bits of the fraction, 0 to 127; 128 comes just from the clamp above.
        weight = static_cast<int>((static_cast<std::uint32_t>(fp) >> 9) & 127);
    }
};

}  // namespace

#if defined(SOFT_BLIT_AVX2)
// StretchLinear's two passes over a row, four texels or eight pixels at a time; each returns how far it got.
__attribute__((target("avx2"))) int FilterDownAvx2(const std::uint8_t* r0, const std::uint8_t* r1, int texels,
                                                   int weight, std::uint16_t* row) {
    const __m256i w0 = _mm256_set1_epi16(static_cast<short>(128 - weight));
    const __m256i w1 = _mm256_set1_epi16(static_cast<short>(weight));
    int c = 0;
    for (; c + 4 <= texels; c += 4) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + c * 4)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + c * 4)));
        // The two weights add up to 128, so a lane is at most 255 * 128 = 32640. That stays below
        // 32768, which matters because the pass across multiplies these lanes as signed numbers.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + c * 4),
                            _mm256_add_epi16(_mm256_mullo_epi16(a, w0), _mm256_mullo_epi16(b, w1)));
    }
    return c;
}

__attribute__((target("avx2"), always_inline)) inline __m256i FilterAcrossTwo(const std::uint16_t* row,
                                                                              const int* columns,
                                                                              const std::uint16_t* weights,
                                                                              int first, int j, __m256i keep,
                                                                              bool bgra) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (columns[j] - first) * 4));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (columns[j + 1] - first) * 4));
    const __m256i pairs = _mm256_set_m128i(p1, p0);
    // Puts each channel of the first texel next to the same channel of the second, so that the
    // multiply-add below yields one 32-bit sum per channel.
    const __m256i lanes = _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8));
    // Both passes scale by 128, hence the shift by 14: the largest sum, 32640 * 128 = 4177920,
    // comes back to 255.
    __m256i v = _mm256_srli_epi32(
        _mm256_madd_epi16(lanes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + j * 8))), 14);
    if (bgra) {
        v = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 1, 2));
    }
    return _mm256_and_si256(v, keep);
}

__attribute__((target("avx2"))) int FilterAcrossAvx2(const std::uint16_t* row, const int* columns,
                                                     const std::uint16_t* weights, int first, int n,
                                                     std::uint32_t* d, bool bgra, bool alpha) {
    const __m256i keep = alpha ? _mm256_set1_epi32(-1) : _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0);
    // Lanes hold pixels j, j+2, j+4, j+6 and j+1, j+3, j+5, j+7 once packed: put back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i a =
            _mm256_packs_epi32(FilterAcrossTwo(row, columns, weights, first, j, keep, bgra),
                               FilterAcrossTwo(row, columns, weights, first, j + 2, keep, bgra));
        const __m256i b =
            _mm256_packs_epi32(FilterAcrossTwo(row, columns, weights, first, j + 4, keep, bgra),
                               FilterAcrossTwo(row, columns, weights, first, j + 6, keep, bgra));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order));
    }
    return j;
}
#endif

bool StretchLinear(const std::uint8_t* src, int srcPitch, int sx, int sy, int sw, int sh,
                   const Target& target, int dx, int dy, int dw, int dh, StretchScratch& scratch) {
#if defined(__SSE2__)
    // Two texels a side are needed because each pixel mixes a texel with its right and lower
    // neighbours. An empty picture is refused here too, before Axis would divide by its size.
    if (sw < 2 || sh < 2 || dw <= 0 || dh <= 0) {
        return false;
    }
    const int x0 = std::max(dx, 0), x1 = std::min(dx + dw, target.width);
    const int y0 = std::max(dy, 0), y1 = std::min(dy + dh, target.height);
    // A picture wholly outside the target counts as done: true, with nothing written.
    if (x0 >= x1 || y0 >= y1) {
        return true;
    }
    const int n = x1 - x0;
    // Built from the full sizes, not the clipped ones, so the visible part gets the same positions
    // as it would in the whole picture.
    const Axis across(sw, dw), down(sh, dh);
    // Both vectors grow together, eight weights per column, so checking one size covers the other.
    if (scratch.columns.size() < static_cast<std::size_t>(n)) {
        scratch.columns.resize(static_cast<std::size_t>(n));
        scratch.weights.resize(static_cast<std::size_t>(n) * 8);
    }
    int first = 0, lastColumn = 0;
    for (int j = 0; j < n; ++j) {
        int index = 0, weight = 0;
        // The column is counted from the picture's own left edge: with dx = -5 the first visible
        // pixel is number 5.
        across.At(x0 - dx + j, index, weight);
        scratch.columns[static_cast<std::size_t>(j)] = index;
        std::uint16_t* w = &scratch.weights[static_cast<std::size_t>(j) * 8];
        // The weight pair is repeated four times, once per channel, to match the interleaved texel
        // lanes that the multiply-add takes.
        for (int k = 0; k < 8; k += 2) {
            w[k] = static_cast<std::uint16_t>(128 - weight);
            w[k + 1] = static_cast<std::uint16_t>(weight);
        }
        // Indexes do not fall from left to right, so the first and last columns bound the texels
        // that must be filtered down.
        if (j == 0) {
            first = index;
        }
        lastColumn = index;
    }
    // Texels first .. lastColumn + 1 are filtered down each row; one more pair of lanes for the loads.
    const int texels = lastColumn + 2 - first;
    if (scratch.row.size() < static_cast<std::size_t>(texels + 2) * 4) {
        scratch.row.resize(static_cast<std::size_t>(texels + 2) * 4);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = target.alpha ? _mm_set1_epi32(-1) : _mm_setr_epi32(-1, -1, -1, 0);
    const bool bgra = target.order == Order::Bgra;
    // Taken after the resize above, which may move the storage.
    std::uint16_t* row = scratch.row.data();
#if defined(SOFT_BLIT_AVX2)
    const bool avx2 = UsesAvx2();
#endif
    for (int y = y0; y < y1; ++y) {
        int index = 0, weight = 0;
        down.At(y - dy, index, weight);
        const std::uint8_t* r0 = src + static_cast<std::ptrdiff_t>(sy + index) * srcPitch + (sx + first) * 4;
        // The row below stays inside the region, since At never returns an index above sh - 2.
        const std::uint8_t* r1 = r0 + srcPitch;
        const __m128i w0 = _mm_set1_epi16(static_cast<short>(128 - weight));
        const __m128i w1 = _mm_set1_epi16(static_cast<short>(weight));
        int c = 0;
#if defined(SOFT_BLIT_AVX2)
        if (avx2) {
            c = FilterDownAvx2(r0, r1, texels, weight, row);
        }
#endif
        // Each load takes 8 bytes, two texels, and so stays within the texels asked for.
        for (; c + 2 <= texels; c += 2) {
            const __m128i a =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + c * 4)), zero);
            const __m128i b =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + c * 4)), zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c * 4),
                             _mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1)));
        }
        // At most one texel is left here, computed with the same weights and no rounding, so it
        // matches the vector lanes.
        for (; c < texels; ++c) {
            for (int k = 0; k < 4; ++k) {
                row[c * 4 + k] =
                    static_cast<std::uint16_t>(r0[c * 4 + k] * (128 - weight) + r1[c * 4 + k] * weight);
            }
        }
        // Counted in whole 32-bit pixels from x0, so d[j] belongs to columns[j].
        auto* d =
            reinterpret_cast<std::uint32_t*>(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch) +
            x0;
        const int* columns = scratch.columns.data();
        const std::uint16_t* weights = scratch.weights.data();
        auto pixel = [&](int j) {
            // Texels index and index + 1 of the row, lane by lane: (t0 * (128 - w) + t1 * w) >> 14.
            const __m128i pair =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (columns[j] - first) * 4));
            const __m128i lanes = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
            __m128i v = _mm_srli_epi32(
                _mm_madd_epi16(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + j * 8))),
                14);
            if (bgra) {
                v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 0, 1, 2));
            }
            return _mm_and_si128(v, keep);
        };
        int j = 0;
#if defined(SOFT_BLIT_AVX2)
        if (avx2) {
            j = FilterAcrossAvx2(row, columns, weights, first, n, d, bgra, target.alpha);
        }
#endif
        for (; j + 4 <= n; j += 4) {
            const __m128i lo = _mm_packs_epi32(pixel(j), pixel(j + 1));
            const __m128i hi = _mm_packs_epi32(pixel(j + 2), pixel(j + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(lo, hi));
        }
        // Leftover pixels are packed singly and stored as 32 bits, so nothing right of the clipped
        // edge is touched.
        for (; j < n; ++j) {
            const __m128i p = _mm_packs_epi32(pixel(j), zero);
            d[j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero)));
        }
    }
    return true;
#else
    (void)src, (void)srcPitch, (void)sx, (void)sy, (void)sw, (void)sh, (void)target, (void)dx, (void)dy;
    (void)dw, (void)dh, (void)scratch;
    return false;
#endif
}

}  // namespace engine::softblit
