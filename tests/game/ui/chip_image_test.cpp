// HUD chips baked into one picture (GameLook::Chip, ChipImage) look like the three layers they replace: a
// shadow, a rim and a face drawn one over another (as the HUD drew them before), drawn by the software
// renderer over a striped backdrop at the reference scale, a small phone's and a tall phone's, pixel for
// pixel within a small tolerance. The baked picture's pieces hold every texel that shows, once, and leave
// the face's flat middle to one opaque quad; a pressed tint still darkens the face in either theme. Set
// CHIP_SCREENSHOT_DIR to keep the frames as PNG files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"
#include "game/game_look.h"
#include "game/ui/chip_image.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using GameLook::ChipLook;

struct Placement {
    ChipLook light, dark;
    Vector2 anchor, pos;  // as the HUD places its chips
};

std::vector<Placement> HudChips() {
    using GameLook::Dark;
    using GameLook::Light;
    const Vector2 round{GameLook::RoundButton, GameLook::RoundButton};
    return {
        {{round, -1, Light().chip, Light().chipRim},
         {round, -1, Dark().chip, Dark().chipRim},
         {0, 1},
         {102, -102}},
        {{{440, 150}, 56, Light().chip, Light().chipRim},
         {{440, 150}, 56, Dark().chip, Dark().chipRim},
         {0.5f, 1},
         {0, -107}},
        {{{210, 210}, -1, GameLook::Reward, Light().chipRim},
         {{210, 210}, -1, GameLook::Reward, Dark().chipRim},
         {1, 0},
         {-200, 360}},
        // Off the whole-unit grid, as a sliding chip is.
        {{round, -1, Light().chip, Light().chipRim},
         {round, -1, Dark().chip, Dark().chipRim},
         {0.5f, 0.5f},
         {-121.3f, 40.6f}},
    };
}

// Stripes of two greys a few pixels wide: an error in the chip's alpha shows against one or the other.
std::shared_ptr<engine::Texture> Stripes() {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint8_t v = ((x + y) / 6) % 2 == 0 ? 235 : 40;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
            p[0] = v;
            p[1] = static_cast<std::uint8_t>(v / 2 + 60);
            p[2] = v;
        }
    }
    auto texture = engine::Texture::FromPixels(kSize, kSize, std::move(px));
    texture->SetFilter(engine::TextureFilter::Nearest);
    return texture;
}

class ChipImageTest : public testsupport::EngineTest {
  protected:
    ~ChipImageTest() override { engine::Screen::SetSize(1080, 1920); }

    // A frame of every HUD chip over the stripes: stacked layers or baked pictures.
    std::vector<std::uint8_t> Frame(int width, int height, bool baked, bool dark,
                                    Color tint = Color::White()) {
        engine::Screen::SetSize(width, height);
        auto renderer = engine::RenderSystem::ForSurface(width, height);
        auto& root = SceneObject::Create("Canvas");
        root.AddComponent<engine::Canvas>();
        root.AddComponent<engine::UIRect>();
        auto& backdrop = root.CreateChild("Backdrop");
        GameLook::Stretched(backdrop);
        auto stripes = Stripes();
        GameLook::Picture(backdrop, stripes, Color::White());
        for (const Placement& p : HudChips()) {
            const ChipLook& look = dark ? p.dark : p.light;
            auto& o = root.CreateChild("Chip");
            GameLook::Placed(o, p.anchor, p.pos, look.size);
            if (baked) {
                auto& chip = o.AddComponent<ChipImage>();
                chip.SetChips(p.light, p.dark);
                chip.SetDark(dark);
                chip.SetTintMultiplier(tint);
            } else {
                Stacked(o, look, tint);
            }
        }
        renderer->RenderFrame(Rt());
        if (const char* dir = std::getenv("CHIP_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(dir);
            const std::string name = std::to_string(width) + (baked ? "_baked" : "_stacked") +
                                     (dark ? "_dark" : "_light") + ".png";
            EXPECT_TRUE(renderer->SaveScreenshot((std::filesystem::path(dir) / name).string()));
        }
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));
        SceneObject::Destroy(&root);
        StepFrame();
        return rgba;
    }

    // The HUD's chip as it was drawn before: a shadow, a rim and the face, each its shape stretched.
    static void Stacked(SceneObject& o, const ChipLook& look, Color tint) {
        auto shape = look.radius < 0 ? GameLook::CircleTexture()
                                     : GameLook::RoundedRectTexture(look.size, look.radius);
        auto& shadow = o.CreateChild("ChipShadow");
        GameLook::Placed(shadow, {0.5f, 0.5f}, GameLook::ChipShadowOffset,
                         look.size + Vector2{GameLook::ChipShadowGrowth, GameLook::ChipShadowGrowth});
        GameLook::Picture(shadow, shape, GameLook::Shadow);
        auto& rim = o.CreateChild("ChipRim");
        GameLook::Placed(rim, {0.5f, 0.5f}, {0, 0},
                         look.size + Vector2{GameLook::ChipRimGrowth, GameLook::ChipRimGrowth});
        GameLook::Picture(rim, shape, look.rim);
        auto& face = o.CreateChild("Face");
        GameLook::Stretched(face);
        GameLook::Picture(face, shape, look.face).SetTintMultiplier(tint);
    }
};

// How far two frames of `width` x `height` differ, by the largest difference of one channel: pixel for
// pixel over the rows above `directRows`, and anywhere when a pixel may match one of the other frame's
// within a pixel of it (a chip placed at a fraction of a pixel rounds it one way or the other).
struct Difference {
    int direct = 0;
    int shifted = 0;
};

Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                   int height, int directRows) {
    auto at = [width](const std::vector<std::uint8_t>& f, int x, int y) {
        return &f[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)) *
                  4];
    };
    auto channels = [](const std::uint8_t* p, const std::uint8_t* q) {
        return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
    };
    Difference d;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < directRows) {
                d.direct = std::max(d.direct, channels(at(a, x, y), at(b, x, y)));
            }
            for (const auto* pair : {&a, &b}) {
                const auto& self = *pair;
                const auto& other = pair == &a ? b : a;
                int nearest = 255;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, width - 1),
                                  ny = std::clamp(y + dy, 0, height - 1);
                        nearest = std::min(nearest, channels(at(self, x, y), at(other, nx, ny)));
                    }
                }
                d.shifted = std::max(d.shifted, nearest);
            }
        }
    }
    return d;
}

TEST_F(ChipImageTest, ABakedChipLooksLikeItsStackedLayersAtEveryScale) {
    struct Case {
        int width, height;
        int directRows;  // rows of the chips placed on whole pixels
        int direct, shifted;
    } cases[] = {
        // Placed on whole pixels, the picture is what the layers make. Placed at a fraction of a pixel (the
        // fourth chip; every chip at a tall phone's scale), the layers are truncated to whole pixels by the
        // renderer and the picture is rounded, so an edge pixel may take a value between its neighbours';
        // a seam or a lost rim would show the stripes where the chip's face or rim belongs.
        {1080, 1920, 600, 6, 80},
        {540, 960, 300, 6, 80},
        {1296, 2304, 0, 0, 80},
    };
    for (const Case& c : cases) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (dark ? " dark" : " light"));
            const auto stacked = Frame(c.width, c.height, false, dark);
            const auto baked = Frame(c.width, c.height, true, dark);
            ASSERT_EQ(stacked.size(), baked.size());
            const Difference d = Compare(stacked, baked, c.width, c.height, c.directRows);
            EXPECT_LE(d.direct, c.direct);
            EXPECT_LE(d.shifted, c.shifted);
        }
    }
}

TEST_F(ChipImageTest, APressedTintStillDarkensTheFaceInEitherTheme) {
    const Color pressed{0.85f, 0.85f, 0.85f, 1};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const auto up = Frame(1080, 1920, true, dark);
        const auto down = Frame(1080, 1920, true, dark, pressed);
        const auto stackedDown = Frame(1080, 1920, false, dark, pressed);
        // The middle of the level chip (centre 540, 107 units from the top).
        const std::size_t i = (static_cast<std::size_t>(107) * 1080 + 540) * 4;
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(up[i + c] - down[i + c], dark ? 5 : 30) << "channel " << c;
            EXPECT_NEAR(down[i + c], stackedDown[i + c], 2) << "the face pressed as it was";
        }
    }
}

// Records the screen rectangles of the quads drawn.
class QuadRecorder final : public engine::IDrawContext {
  public:
    struct Quad {
        float x0, y0, x1, y1;
        bool opaque;
    };
    std::vector<Quad> quads;
    void DrawQuad(const engine::Texture* texture, engine::Rect, const Vector2 c[4], Color color,
                  engine::QuadFlip) override {
        quads.push_back(
            {c[0].x, c[0].y, c[2].x, c[2].y, texture != nullptr && texture->IsOpaque() && color.a >= 1});
    }
    void DrawTriangles(const engine::Texture*, const engine::DrawVertex*, int, const int*, int) override {
        ADD_FAILURE() << "a chip draws quads only";
    }
    Vector2 TargetSize() const override { return {2000, 2000}; }
};

TEST_F(ChipImageTest, UprightPartsMeetOnWholePixelsWithoutGapOrOverlapAtAnyScale) {
    for (const Placement& p : HudChips()) {
        for (float scale : {0.5f, 1.0f, 1.1958f, 2.75f}) {
            SCOPED_TRACE(std::to_string(p.light.size.x) + " at " + std::to_string(scale));
            SceneObject& o = SceneObject::Create("Chip");
            auto& chip = o.AddComponent<ChipImage>();
            chip.SetChips(p.light, p.dark);
            QuadRecorder rec;
            const engine::Affine2D m{scale, 0, 0, scale, 300.37f, 500.81f};
            const engine::Rect r{-p.light.size.x / 2, -p.light.size.y / 2, p.light.size.x, p.light.size.y};
            chip.Draw(rec, m, r, 1);
            ASSERT_FALSE(rec.quads.empty());
            ASSERT_NE(chip.Current(), nullptr);
            EXPECT_NEAR(chip.Current()->scale, scale, 1.0f / 256) << "drawn one texel a pixel";
            // Every edge on a whole pixel; every pixel drawn at most once; each row one run.
            int x0 = 1 << 20, y0 = 1 << 20, x1 = 0, y1 = 0, opaque = 0;
            for (const auto& q : rec.quads) {
                for (float v : {q.x0, q.y0, q.x1, q.y1}) {
                    ASSERT_EQ(v, std::round(v));
                }
                x0 = std::min(x0, static_cast<int>(q.x0));
                y0 = std::min(y0, static_cast<int>(q.y0));
                x1 = std::max(x1, static_cast<int>(q.x1));
                y1 = std::max(y1, static_cast<int>(q.y1));
                opaque += q.opaque ? 1 : 0;
            }
            EXPECT_EQ(opaque, 1) << "the face's middle is one opaque quad";
            const int w = x1 - x0, h = y1 - y0;
            std::vector<int> hits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            for (const auto& q : rec.quads) {
                for (int y = static_cast<int>(q.y0); y < static_cast<int>(q.y1); ++y) {
                    for (int x = static_cast<int>(q.x0); x < static_cast<int>(q.x1); ++x) {
                        ++hits[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x - x0)];
                    }
                }
            }
            for (int y = 0; y < h; ++y) {
                int runs = 0;
                bool in = false;
                for (int x = 0; x < w; ++x) {
                    const int n = hits[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(x)];
                    ASSERT_LE(n, 1) << "pixel " << x << ", " << y << " drawn twice";
                    runs += n == 1 && !in ? 1 : 0;
                    in = n == 1;
                }
                ASSERT_EQ(runs, 1) << "row " << y << " has a gap";
            }
            SceneObject::Destroy(&o);
        }
    }
}

TEST_F(ChipImageTest, TheBakedPartsHoldEveryTexelThatShowsOnceAndTheCoreIsTheFlatFace) {
    for (const Placement& p : HudChips()) {
        for (const ChipLook& look : {p.light, p.dark}) {
            SCOPED_TRACE(std::to_string(look.size.x) + "x" + std::to_string(look.size.y));
            auto chip = GameLook::Chip(look);
            ASSERT_TRUE(chip && chip->texture);
            const engine::Texture& t = *chip->texture;
            const auto& px = t.Pixels();
            std::vector<int> covered(
                static_cast<std::size_t>(t.Width()) * static_cast<std::size_t>(t.Height()), 0);
            long core = 0, blended = 0;
            int cores = 0;
            for (const auto& piece : chip->pieces) {
                ASSERT_TRUE(piece.x0 >= 0 && piece.y0 >= 0 && piece.x1 <= t.Width() &&
                            piece.y1 <= t.Height());
                const long area = static_cast<long>(piece.x1 - piece.x0) * (piece.y1 - piece.y0);
                (piece.core ? core : blended) += area;
                cores += piece.core ? 1 : 0;
                for (int y = piece.y0; y < piece.y1; ++y) {
                    for (int x = piece.x0; x < piece.x1; ++x) {
                        const std::size_t k =
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(t.Width()) +
                            static_cast<std::size_t>(x);
                        ++covered[k];
                        if (piece.core) {
                            const std::uint8_t* texel = &px[k * 4];
                            ASSERT_EQ(texel[3], 255);
                            ASSERT_EQ(texel[0], engine::ui_shapes::Byte(look.face.r));
                            ASSERT_EQ(texel[1], engine::ui_shapes::Byte(look.face.g));
                            ASSERT_EQ(texel[2], engine::ui_shapes::Byte(look.face.b));
                        }
                    }
                }
            }
            EXPECT_EQ(cores, 1);
            for (std::size_t k = 0; k < covered.size(); ++k) {
                ASSERT_LE(covered[k], 1) << "texel " << k << " is drawn twice";
                if (px[k * 4 + 3] != 0) {
                    ASSERT_EQ(covered[k], 1) << "texel " << k << " shows but no piece draws it";
                }
            }
            // The face's flat middle goes unblended: more than half the face (a disc's inscribed square is
            // 64 % of it), and the blended rest is well under the three layers' area it replaces.
            const float face =
                look.radius < 0 ? 3.14159f * look.size.x * look.size.x / 4 : look.size.x * look.size.y;
            EXPECT_GT(static_cast<float>(core), 0.5f * face);
            const Vector2 s = look.size;
            const float layers = (s.x + 20) * (s.y + 20) + (s.x + 8) * (s.y + 8) + s.x * s.y;
            EXPECT_LT(static_cast<float>(blended), 0.3f * layers);
        }
    }
}

}  // namespace
