/*
 * Checks the software blitter against SDL byte for byte, using SDL's result on the same input as
 * the expected picture. Source pixels come from generators with fixed seeds, so a failing case
 * comes back on the next run. Both tests wrap an SDL surface as a Target, let SDL draw one surface
 * and the blitter another, then compare rows without their padding. The suite's bool parameter
 * goes to AllowAvx2 before a test body runs, which picks the loops under test.
 */
#include "engine/backends/sdl/soft_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using engine::softblit::Order;
using engine::softblit::Target;

// Fills w * 4 bytes in each row and steps rows by pitch, so padding is left alone. In a format
// without alpha the unused fourth byte becomes random too. The caller frees the surface.
SDL_Surface* RandomSurface(int w, int h, Uint32 format, std::mt19937& rng) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int i = 0; i < w * 4; ++i) {
            row[i] = static_cast<std::uint8_t>(rng());
        }
    }
    return s;
}

// The Target borrows the surface's pixels, so the surface must outlive it. Bgra and true are only
// starting values, handed to TargetOrderOf along with the format. A format it refuses fails the
// test but still returns a Target.
Target TargetOf(SDL_Surface* s) {
    Target t{static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h, Order::Bgra, true};
    EXPECT_TRUE(engine::softblit::TargetOrderOf(s->format->format, t.order, t.alpha));
    return t;
}

// Takes its size from a alone, so b must be at least as large, and both must have 4 bytes per
// pixel. The unused byte of RGB888 counts as well.
bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<std::uint8_t*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch,
                        static_cast<std::uint8_t*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Each case runs on the widest loops this processor has and on the SSE2 ones alone, which a processor
// without AVX2 runs for all of it.
class SoftBlitTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { engine::softblit::AllowAvx2(GetParam()); }
    // The setting outlives the fixture, so it is put back for whatever test runs next.
    void TearDown() override { engine::softblit::AllowAvx2(true); }
};

// The loop must give SDL's own modulated blend to the byte, on every target format it is used for,
// clipped as SDL clips: any difference would change the software renderer's still frames.
TEST_P(SoftBlitTest, ATintedBlendGivesSdlsOwnPixelsOnEveryTargetFormat) {
    struct Mod {
        std::uint8_t r, g, b, a;
    };
    const Mod mods[] = {
        {255, 255, 255, 128}, {51, 41, 66, 140}, {0, 0, 0, 56}, {200, 255, 255, 255}, {97, 84, 112, 255}};
    // With a 37x23 source on a 48x32 target, {3, 5} fits whole, {-7, -2} loses 7 columns and 2
    // rows, {30, 20} leaves 18x12 pixels, and {-40, 0} ends at x = -3, so nothing may be drawn.
    const SDL_Point places[] = {{3, 5}, {-7, -2}, {30, 20}, {-40, 0}};
    std::mt19937 rng(7);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const Mod& m : mods) {
            for (const SDL_Point& at : places) {
                SDL_Surface* src = RandomSurface(37, 23, SDL_PIXELFORMAT_RGBA32, rng);
                // Clear and opaque texels too, as shapes have them, and clear rows (a shape's margins).
                auto* texels = static_cast<std::uint8_t*>(src->pixels);
                // Every fifth texel, alternately opaque and clear: 0 is opaque, 5 clear, 10
                // opaque. Indexing by i * 4 relies on rows without padding, which 37 * 4 = 148
                // bytes gives.
                for (int i = 0; i < 37 * 23; i += 5) {
                    texels[i * 4 + 3] = (i % 2) ? 0 : 255;
                }
                // Row 0 becomes wholly clear, row 3 from x = 3, row 6 from x = 1, so clear runs
                // start at different offsets.
                for (int y = 0; y < 23; y += 3) {
                    for (int x = y % 5; x < 37; ++x) {
                        texels[static_cast<std::ptrdiff_t>(y) * src->pitch + x * 4 + 3] = 0;
                    }
                }
                SDL_Surface* bySdl = RandomSurface(48, 32, format, rng);
                SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, 48, 32, 32, format);
                SDL_BlitSurface(bySdl, nullptr, byUs, nullptr);
                // SDL gives surfaces with alpha the blend mode by default, so the blit above may
                // mix rather than copy. With blending off, the second one makes both targets start
                // identical.
                SDL_SetSurfaceBlendMode(bySdl, SDL_BLENDMODE_NONE);
                SDL_SetSurfaceBlendMode(byUs, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(bySdl, nullptr, byUs, nullptr);
                ASSERT_TRUE(SamePixels(bySdl, byUs));

                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceColorMod(src, m.r, m.g, m.b);
                SDL_SetSurfaceAlphaMod(src, m.a);
                // SDL writes the clipped rectangle back into dst, so the call after it takes its
                // position from at.
                SDL_Rect dst{at.x, at.y, src->w, src->h};
                SDL_BlitSurface(src, nullptr, bySdl, &dst);
                engine::softblit::BlendModulated(static_cast<const std::uint8_t*>(src->pixels), src->pitch,
                                                 src->w, src->h, TargetOf(byUs), at.x, at.y, m.r, m.g, m.b,
                                                 m.a);
                EXPECT_TRUE(SamePixels(bySdl, byUs))
                    << SDL_GetPixelFormatName(format) << " mod " << int(m.r) << "," << int(m.g) << ","
                    << int(m.b) << "," << int(m.a) << " at " << at.x << "," << at.y;
                SDL_FreeSurface(src);
                SDL_FreeSurface(bySdl);
                SDL_FreeSurface(byUs);
            }
        }
    }
}

// Copies and zoomed tiles are made by this stretch instead of SDL's: it must give SDL's pixels to the bit,
// whole or only the part of the picture inside the target.
TEST_P(SoftBlitTest, AFilteredStretchGivesSdlsOwnPixelsWholeOrClipped) {
    std::mt19937 rng(11);
    SDL_Surface* texture = RandomSurface(300, 200, SDL_PIXELFORMAT_RGBA32, rng);
    struct Case {
        SDL_Rect region;
        int dw, dh;
    };
    const Case cases[] = {{{0, 0, 300, 200}, 331, 219}, {{5, 7, 120, 90}, 97, 61},    {{1, 2, 2, 2}, 40, 9},
                          {{10, 10, 64, 64}, 64, 91},   {{0, 0, 257, 199}, 514, 398}, {{3, 1, 50, 3}, 7, 2},
                          {{20, 30, 101, 77}, 143, 76}};
    // Shared by every case, so the stretch also has to cope with scratch left over from a larger
    // or smaller picture.
    engine::softblit::StretchScratch scratch;
    for (const Case& c : cases) {
        SDL_Surface* filtered = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect region = c.region;
        ASSERT_EQ(SDL_SoftStretchLinear(texture, &region, filtered, nullptr), 0);
        // Otherwise the blits below would blend the random alpha into the new surfaces instead of
        // converting the pixels unchanged.
        SDL_SetSurfaceBlendMode(filtered, SDL_BLENDMODE_NONE);
        for (Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
            SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, format);
            SDL_BlitSurface(filtered, nullptr, bySdl, nullptr);
            // Whole, and through a window smaller than the picture, placed past its edges.
            const SDL_Rect windows[] = {{0, 0, c.dw, c.dh}, {c.dw / 3, c.dh / 4, c.dw / 2 + 1, c.dh / 2 + 1}};
            for (const SDL_Rect& window : windows) {
                SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, window.w, window.h, 32, format);
                // The negative offset puts the window's corner at the target's origin. For the
                // 331x219 picture the second window is 166x110 at (110, 54), so target pixel (0,
                // 0) must equal picture pixel (110, 54).
                ASSERT_TRUE(engine::softblit::StretchLinear(
                    static_cast<const std::uint8_t*>(texture->pixels), texture->pitch, c.region.x, c.region.y,
                    c.region.w, c.region.h, TargetOf(byUs), -window.x, -window.y, c.dw, c.dh, scratch));
                bool same = true;
                for (int y = 0; y < window.h && same; ++y) {
                    // SamePixels compares from both origins, so here SDL's row is shifted by the
                    // window's position instead.
                    same = std::memcmp(static_cast<std::uint8_t*>(byUs->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * byUs->pitch,
                                       static_cast<std::uint8_t*>(bySdl->pixels) +
                                           static_cast<std::ptrdiff_t>(y + window.y) * bySdl->pitch +
                                           window.x * 4,
                                       static_cast<std::size_t>(window.w) * 4) == 0;
                }
                EXPECT_TRUE(same) << SDL_GetPixelFormatName(format) << " " << c.region.w << "x" << c.region.h
                                  << " to " << c.dw << "x" << c.dh << " window at " << window.x << ","
                                  << window.y;
                SDL_FreeSurface(byUs);
            }
            SDL_FreeSurface(bySdl);
        }
        SDL_FreeSurface(filtered);
    }
    SDL_FreeSurface(texture);
}

INSTANTIATE_TEST_SUITE_P(Loops, SoftBlitTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& loops) {
                             return loops.param ? "Widest" : "Sse2Only";
                         });

}  // namespace
