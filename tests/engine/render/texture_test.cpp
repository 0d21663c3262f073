/*
 * Checks that textures keep their pixels through a PNG file, refuse bad input with logged errors
 * and raise their version when edited, then that a sprite turns a texture region into a quad in
 * world units. Each test builds its own textures in memory or a temporary folder, so none relies
 * on another. Log captures are opened ahead of the calls whose messages they check.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color;
using engine::Texture;

TEST(TextureTest, PngRoundTripKeepsEveryPixel) {
    const testsupport::TempDir dir("texture");
    std::string path = (dir / "t.png").string();
    unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 2, 4, px, 8), 0);
    auto t = Texture::LoadPng(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 2);
    // These two texels sit on opposite corners, so swapped x and y would exchange their colours;
    // full green beside alpha 128 also shows colour is not scaled by alpha.
    EXPECT_EQ(t->GetPixel(1, 0), Color::FromBytes(0, 255, 0, 128));
    EXPECT_EQ(t->GetPixel(0, 1), Color::FromBytes(0, 0, 255, 255));
}

TEST(TextureTest, BadInputGivesAClearErrorAndNoTexture) {
    engine::ScopedLogCapture logs;
    const testsupport::TempDir dir("texture");
    std::string path = (dir / "broken.png").string();
    std::ofstream(path) << "not a png at all";
    EXPECT_FALSE(Texture::LoadPng(path));
    EXPECT_FALSE(Texture::LoadPng((dir / "missing.png").string()));
    EXPECT_FALSE(Texture::FromPixels(2, 2, std::vector<std::uint8_t>(3)));
    EXPECT_FALSE(Texture::DecodePng(nullptr, 0, "empty"));
    EXPECT_EQ(logs.Lines(engine::LogLevel::Error).size(), 4u);
    EXPECT_TRUE(logs.Contains("Texture: 3 bytes do not make a 2x2 RGBA image"));
}

TEST(TextureTest, ChangesBumpTheVersionAndIdsAreUnique) {
    auto a = Texture::Solid(2, 2, Color::White());
    auto b = Texture::Solid(2, 2, Color::White());
    EXPECT_NE(a->Id(), b->Id());
    auto v = a->Version();
    a->SetPixel(0, 0, Color::Black());
    a->MarkChanged();
    EXPECT_GT(a->Version(), v);
    EXPECT_EQ(a->GetPixel(0, 0), Color::Black());
    EXPECT_EQ(a->GetPixel(5, 5), Color::Clear());  // outside reads as clear, never crashes
}

TEST(SpriteTest, RegionPivotAndPixelsPerUnitGiveTheLocalQuad) {
    engine::ScopedLogCapture logs;
    auto t = Texture::Solid(64, 32, Color::White());
    // 40x20 pixels at 20 pixels per unit span 2x1 units, and pivot (0, 0) puts the quad's minimum
    // corner on the origin.
    auto s = engine::Sprite::Create(t, {0, 0, 40, 20}, {0, 0}, 20);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->WorldSize(), engine::Vector2(2, 1));
    EXPECT_EQ(s->LocalBounds(), engine::Rect(0, 0, 2, 1));
    // 48 + 32 = 80 passes the 64-pixel width, so 64 - 48 = 16 columns remain; the 32 rows fit
    // exactly.
    auto clipped = engine::Sprite::Create(t, {48, 0, 32, 32}, {0.5f, 0.5f}, 16);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->TextureRect(), engine::Rect(48, 0, 16, 32));
    EXPECT_TRUE(logs.Contains("Sprite: rectangle reaches outside its texture; clipped"));
    EXPECT_FALSE(engine::Sprite::Create(nullptr));
}

}  // namespace
