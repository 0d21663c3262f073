#include "engine/backends/sdl/soft_blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using engine::softblit::Order;
using engine::softblit::Target;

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

Target TargetOf(SDL_Surface* s) {
    Target t{static_cast<std::uint8_t*>(s->pixels), s->pitch, s->w, s->h, Order::Bgra, true};
    EXPECT_TRUE(engine::softblit::TargetOrderOf(s->format->format, t.order, t.alpha));
    return t;
}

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

// The loop must give SDL's own modulated blend to the byte, on every target format it is used for,
// clipped as SDL clips: any difference would change the software renderer's still frames.
TEST(SoftBlitTest, ATintedBlendGivesSdlsOwnPixelsOnEveryTargetFormat) {
    struct Mod {
        std::uint8_t r, g, b, a;
    };
    const Mod mods[] = {
        {255, 255, 255, 128}, {51, 41, 66, 140}, {0, 0, 0, 56}, {200, 255, 255, 255}, {97, 84, 112, 255}};
    const SDL_Point places[] = {{3, 5}, {-7, -2}, {30, 20}, {-40, 0}};
    std::mt19937 rng(7);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const Mod& m : mods) {
            for (const SDL_Point& at : places) {
                SDL_Surface* src = RandomSurface(37, 23, SDL_PIXELFORMAT_RGBA32, rng);
                // Clear and opaque texels too, as shapes have them, and clear rows (a shape's margins).
                auto* texels = static_cast<std::uint8_t*>(src->pixels);
                for (int i = 0; i < 37 * 23; i += 5) {
                    texels[i * 4 + 3] = (i % 2) ? 0 : 255;
                }
                for (int y = 0; y < 23; y += 3) {
                    for (int x = y % 5; x < 37; ++x) {
                        texels[static_cast<std::ptrdiff_t>(y) * src->pitch + x * 4 + 3] = 0;
                    }
                }
                SDL_Surface* bySdl = RandomSurface(48, 32, format, rng);
                SDL_Surface* byUs = SDL_CreateRGBSurfaceWithFormat(0, 48, 32, 32, format);
                SDL_BlitSurface(bySdl, nullptr, byUs, nullptr);
                SDL_SetSurfaceBlendMode(bySdl, SDL_BLENDMODE_NONE);
                SDL_SetSurfaceBlendMode(byUs, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(bySdl, nullptr, byUs, nullptr);
                ASSERT_TRUE(SamePixels(bySdl, byUs));

                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceColorMod(src, m.r, m.g, m.b);
                SDL_SetSurfaceAlphaMod(src, m.a);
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

TEST(SoftBlitTest, ANearestStretchTakesTheTexelUnderEachPixelCentreAndWritesOnlyInsideTheTarget) {
    // 4 x 2 texels, each a distinct colour; stretched twice as wide and twice as tall, half off the left.
    std::vector<std::uint32_t> texels(8);
    for (std::uint32_t i = 0; i < 8; ++i) {
        texels[i] =
            0xFF000000u | (i * 0x10u) | ((i * 0x10u + 1) << 8) | ((i * 0x10u + 2) << 16);  // RGBA bytes
    }
    const std::uint32_t fence = 0x5A5A5A5Au;
    struct Case {
        Order order;
        bool alpha;
    };
    for (Case c : {Case{Order::Rgba, true}, Case{Order::Bgra, true}, Case{Order::Bgra, false}}) {
        // A 6 x 4 target inside a larger buffer whose fence must stay untouched.
        std::vector<std::uint32_t> buffer(8 * 6, fence);
        Target t{reinterpret_cast<std::uint8_t*>(buffer.data() + 8 + 1), 8 * 4, 6, 4, c.order, c.alpha};
        std::vector<int> columns(8);
        engine::softblit::StretchNearest(reinterpret_cast<const std::uint8_t*>(texels.data()), 4 * 4, 0, 0, 4,
                                         2, t, -2, 1, 8, 4, columns.data());
        for (int y = -1; y < 5; ++y) {
            for (int x = -1; x < 7; ++x) {
                const std::uint32_t got = buffer[static_cast<std::size_t>((y + 1) * 8 + x + 1)];
                if (x < 0 || x >= 6 || y < 0 || y >= 4) {
                    EXPECT_EQ(got, fence) << x << "," << y;
                    continue;
                }
                if (y < 1) {
                    EXPECT_EQ(got, fence) << "above the quad " << x << "," << y;
                    continue;
                }
                const std::uint32_t texel = texels[static_cast<std::size_t>(((y - 1) / 2) * 4 + (x + 2) / 2)];
                std::uint32_t want = texel;
                if (c.order == Order::Bgra) {
                    want = (texel & 0xFF00FF00u) | ((texel & 0xFFu) << 16) | ((texel >> 16) & 0xFFu);
                }
                if (!c.alpha) {
                    want &= 0x00FFFFFFu;
                }
                EXPECT_EQ(got, want) << x << "," << y;
            }
        }
    }
}

}  // namespace
