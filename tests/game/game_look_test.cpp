// The game's look: its generated shapes hold their shape where it belongs (the inside opaque, the outside
// clear, about the area the drawing promises; a shape whose inside test is turned round comes out empty),
// and its palettes give every light colour of a role its dark twin, text and surfaces apart.

#include "game/game_look.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/texture.h"
#include "support/engine_fixture.h"

namespace {

class GameLookTest : public testsupport::EngineTest {};

float Alpha(const engine::Texture& t, int x, int y) {
    return static_cast<float>(t.Pixels()[(static_cast<std::size_t>(y) * t.Width() + x) * 4 + 3]) / 255.0f;
}

float Coverage(const engine::Texture& t) {
    double sum = 0;
    for (int y = 0; y < t.Height(); ++y) {
        for (int x = 0; x < t.Width(); ++x) {
            sum += Alpha(t, x, y);
        }
    }
    return static_cast<float>(sum / (static_cast<double>(t.Width()) * t.Height()));
}

TEST_F(GameLookTest, EveryShapeIsOpaqueInsideClearOutsideAndAsLargeAsDrawn) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::Texture> texture;
        int insideX, insideY;  // texel rows from the top
        float coverage;        // share of the square the shape fills
    } cases[] = {
        // Apex (34, 22), (34, 106), point (108, 64): 74 x 84 / 2 of 128 x 128.
        {"play", GameLook::PlayTexture(), 58, 64, 74.0f * 84 / 2 / (128 * 128)},
        {"circle", GameLook::CircleTexture(), 64, 64, 3.14159f * 63.5f * 63.5f / (128 * 128)},
        {"ear", GameLook::TriangleTexture(), 64, 90, 124.0f * 120 / 2 / (128 * 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.texture && c.texture->HasPixels());
        EXPECT_GT(Alpha(*c.texture, c.insideX, c.insideY), 0.99f);
        EXPECT_LT(Alpha(*c.texture, 1, 1), 0.01f);
        EXPECT_NEAR(Coverage(*c.texture), c.coverage, 0.03f);
    }
}

TEST(GameLookPalette, EveryRoleTurnsToItsDarkTwinAndOtherColoursStay) {
    using GameLook::Dark;
    using GameLook::DarkOf;
    using GameLook::Light;
    struct Case {
        const char* name;
        engine::Color light;
        bool text;
        engine::Color dark;
    } cases[] = {
        {"play ink", Light().playInk, true, Dark().playInk},
        {"play soft ink", Light().playSoftInk, true, Dark().playSoftInk},
        {"menu ink", Light().ink, true, Dark().ink},
        {"paper", Light().paper, false, Dark().paper},
        {"chip", Light().chip, false, Dark().chip},
        {"chip rim", Light().chipRim, false, Dark().chipRim},
        {"screen", Light().screen, false, Dark().screen},
        // White is a chip as a surface but the text on coloured buttons: that text stays white.
        {"white text", GameLook::OnColour, true, GameLook::OnColour},
        {"white surface", GameLook::OnColour, false, Dark().chip},
        // Ink as a surface (the hint count's badge) is no surface role: it stays.
        {"ink surface", Light().playInk, false, Light().playInk},
        {"shared colour", GameLook::Reward, false, GameLook::Reward},
        {"link text", GameLook::Link, true, GameLook::Link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DarkOf(c.light, c.text), c.dark);
    }
    // The dark theme reads: the play screen's text is light on its dark surfaces.
    EXPECT_GT(Dark().playInk.r, 0.8f);
    EXPECT_LT(Dark().chip.r, 0.3f);
}

}  // namespace
