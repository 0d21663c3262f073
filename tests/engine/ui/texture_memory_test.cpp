// What the program's textures cost: the texture budget's account of every GPU copy, the tile cache's share
// of it (tiled_picture_test.cpp), CPU copies let go once uploaded and remade when read, and glyph atlases
// of sizes no longer drawn let go.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_budget.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_shapes.h"
#include "engine/ui/ui_test_support.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Texture;
using engine::TextureBudget;
using engine::TextureKind;
using testsupport::ColorNear;

constexpr std::size_t kMb = 1 << 20;

TEST(TextureBudgetTest, BooksEachKindAndLeavesTheTilesWhatTheRestLeaves) {
    engine::ScopedLogCapture logs;
    TextureBudget b;
    b.SetBudgetBytes(80 * kMb);
    b.Add(TextureKind::Image, 10 * kMb);
    b.Add(TextureKind::GlyphAtlas, 2 * kMb);
    b.Add(TextureKind::TilePage, 40 * kMb);
    EXPECT_EQ(b.TotalBytes(), 52 * kMb);
    EXPECT_EQ(b.Bytes(TextureKind::TilePage), 40 * kMb);
    EXPECT_EQ(b.RoomFor(TextureKind::TilePage), 68 * kMb) << "the budget less images and atlases";
    EXPECT_EQ(b.RoomFor(TextureKind::Image), 38 * kMb) << "the budget less tile pages and atlases";
    EXPECT_EQ(b.Describe(),
              "textures 52 of 80 MB (images 10, tile pages 40, glyph atlases 2, render targets 0), peak 52");
    EXPECT_EQ(b.Overruns(), 0);

    // Over budget: one line when it goes over, none while it stays over, another after it came back.
    b.Add(TextureKind::Image, 30 * kMb);
    EXPECT_EQ(b.Overruns(), 1);
    EXPECT_TRUE(
        logs.Contains("TextureBudget: over budget: textures 82 of 80 MB (images 40, tile pages 40, "
                      "glyph atlases 2, render targets 0), peak 82"));
    b.Add(TextureKind::Image, 31 * kMb);
    EXPECT_EQ(b.Overruns(), 1);
    // However much the rest takes (71 + 2 MB), the tile pages keep their floor.
    EXPECT_EQ(b.RoomFor(TextureKind::TilePage), 80 * kMb / TextureBudget::kTileFloorShare);
    b.Remove(TextureKind::Image, 61 * kMb);
    b.Add(TextureKind::Image, 30 * kMb);
    EXPECT_EQ(b.Overruns(), 2);
    EXPECT_EQ(b.PeakBytes(), 113 * kMb);
    // A free of more than was booked empties the kind, never wraps round.
    b.Remove(TextureKind::GlyphAtlas, 5 * kMb);
    EXPECT_EQ(b.Bytes(TextureKind::GlyphAtlas), 0u);
    EXPECT_EQ(b.TotalBytes(), 80 * kMb);
    b.ResetPeak();
    EXPECT_EQ(b.PeakBytes(), 80 * kMb);
}

class TextureMemoryTest : public testsupport::UIRenderTest {
  protected:
    engine::SpriteRenderer& Sprite(std::shared_ptr<Texture> texture, float pixelsPerUnit = 1) {
        auto& sr = SceneObject::Create("sprite").AddComponent<engine::SpriteRenderer>();
        sr.SetSprite(engine::Sprite::Create(std::move(texture), pixelsPerUnit));
        return sr;
    }
    static std::size_t Booked(TextureKind kind) { return TextureBudget::Shared().Bytes(kind); }
};

TEST_F(TextureMemoryTest, TheRendererBooksEveryGpuCopyByKindAndGivesItBack) {
    MakeCamera(200);
    const std::size_t images = Booked(TextureKind::Image), atlases = Booked(TextureKind::GlyphAtlas);
    auto picture = Texture::Solid(300, 300, Color::FromBytes(0, 0, 255));
    auto& sr = Sprite(picture);
    auto& canvas = MakeCanvas();
    auto& label = Box(canvas.Object(), {0, 300}, {200, 100}).Object().AddComponent<engine::Text>();
    label.SetFontSize(40);
    label.SetText("Budget");
    StepFrame();
    EXPECT_EQ(Booked(TextureKind::Image), images + 300u * 300 * 4);
    EXPECT_GT(Booked(TextureKind::GlyphAtlas), atlases) << "the label's atlas";

    // A second renderer books its own copies; when it goes, so do its bookings.
    {
        auto other = engine::RenderSystem::ForSurface(100, 100);
        other->RenderFrame(Rt());
        EXPECT_EQ(Booked(TextureKind::Image), images + 2u * 300 * 300 * 4);
    }
    EXPECT_EQ(Booked(TextureKind::Image), images + 300u * 300 * 4);

    // A texture that goes away takes its booking along.
    sr.SetSprite(nullptr);
    picture.reset();
    StepFrame();
    EXPECT_EQ(Booked(TextureKind::Image), images);
}

// A picture read from a file, and a shape drawn in code, keep no CPU copy once on the GPU; another
// renderer, or a read here, makes the pixels again, and a read keeps them from then on.
TEST_F(TextureMemoryTest, TexturesThatCanBeMadeAgainLetTheirPixelsGoOnceUploaded) {
    MakeCamera(200);
    const testsupport::TempDir dir("texture-memory");
    const std::string path = (dir / "picture.png").string();
    std::vector<unsigned char> px(300 * 300 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 100;
        px[i + 2] = 50;
        px[i + 3] = 255;
    }
    ASSERT_NE(stbi_write_png(path.c_str(), 300, 300, 4, px.data(), 300 * 4), 0);
    auto picture = Texture::LoadPng(path);
    ASSERT_TRUE(picture);
    auto shape = engine::ui_shapes::FromDistance(
        64, 64, [](float x, float y) { return engine::ui_shapes::RoundedBoxDistance(x, y, 64, 64, 16); });
    ASSERT_TRUE(shape);
    const std::vector<std::uint8_t> shapePixels = shape->Pixels();
    struct Case {
        const char* what;
        std::shared_ptr<Texture> texture;
        engine::Vector2 at;
    };
    for (const Case& c :
         {Case{"a picture from a file", picture, {-50, 0}}, Case{"a shape", shape, {60, 150}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.texture->HoldsPixels());
        EXPECT_TRUE(c.texture->CanRemake());
        Sprite(c.texture).GetTransform().SetPosition({c.at.x, c.at.y, 0});
    }
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(50, 200), Color::FromBytes(200, 100, 50)));
    for (const Case& c : {Case{"a picture from a file", picture, {}}, Case{"a shape", shape, {}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.texture->HoldsPixels()) << "only on the GPU";
        EXPECT_TRUE(c.texture->HasPixels()) << "it can make them again";
    }
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(50, 200), Color::FromBytes(200, 100, 50))) << "drawn from the GPU copy";

    // Another renderer gets the pixels made again, and they are let go after its upload too.
    {
        auto other = engine::RenderSystem::ForSurface(kWidth, kHeight);
        other->RenderFrame(Rt());
        EXPECT_TRUE(ColorNear(other->PixelAt(50, 200), Color::FromBytes(200, 100, 50)));
        EXPECT_FALSE(picture->HoldsPixels());
    }
    EXPECT_EQ(shape->Pixels(), shapePixels) << "the shape drawn again is the same shape";

    // A read on the CPU keeps them: something needs them.
    EXPECT_EQ(picture->GetPixel(10, 10), Color::FromBytes(200, 100, 50));
    picture->MarkChanged();
    StepFrame();
    EXPECT_TRUE(picture->HoldsPixels());

    // A file gone by the time the pixels are needed again: an error line, nothing drawn, no crash.
    shape->ReleasePixels();
    auto gone = Texture::LoadPng(path);
    ASSERT_TRUE(gone);
    gone->ReleasePixels();
    std::filesystem::remove(path);
    EXPECT_TRUE(gone->Pixels().empty());
    EXPECT_TRUE(Logs().Contains("Texture: remaking a 300x300 texture gave 0 bytes; its pixels stay lost"));
    EXPECT_FALSE(gone->HasPixels());
}

// A label shown at one size and then at another draws from another atlas; the first, drawn from by no one
// for a while, is let go with its GPU copy, and the label laid out on it before lays itself out again.
TEST_F(TextureMemoryTest, AGlyphAtlasNoTextDrawsFromIsLetGoAfterAWhile) {
    MakeCamera(200);
    auto font = engine::Font::Load(engine::Font::kDefaultPath);
    ASSERT_TRUE(font);
    auto& canvas = MakeCanvas();
    auto& box = Box(canvas.Object(), {0, 200}, {200, 200});
    auto& label = box.Object().AddComponent<engine::Text>();
    label.SetFont(font);
    label.SetColor({1, 1, 1, 1});
    label.SetAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Middle);
    label.SetFontSize(90);
    label.SetText("Ab");
    StepFrame();
    const std::size_t bigAtlasBytes = Booked(TextureKind::GlyphAtlas);
    EXPECT_EQ(font->AtlasCount(), 1);
    const std::uint64_t epoch = font->AtlasEpoch();

    label.SetFontSize(12);
    StepFrame();
    EXPECT_EQ(font->AtlasCount(), 2);
    StepFrames(engine::Font::kAtlasIdleFrames / 2);
    EXPECT_EQ(font->AtlasCount(), 2) << "not yet idle long enough";
    StepFrames(engine::Font::kAtlasIdleFrames / 2 + 70);
    EXPECT_EQ(font->AtlasCount(), 1) << "the big size's atlas is gone";
    EXPECT_GT(font->AtlasEpoch(), epoch);
    EXPECT_LT(Booked(TextureKind::GlyphAtlas), bigAtlasBytes) << "its GPU copy too";

    // Back at the big size: a new atlas, the label drawn from it.
    label.SetFontSize(90);
    StepFrame();
    EXPECT_EQ(font->AtlasCount(), 2);
    int ink = 0;
    for (int y = 200; y < 400; y += 2) {
        for (int x = 0; x < 200; x += 2) {
            ink += Pixel(x, y).r > 0.5f ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 100);
    // The atlas of a label still shown stays however long it is shown.
    StepFrames(engine::Font::kAtlasIdleFrames + 70);
    EXPECT_EQ(font->AtlasCount(), 1);
    EXPECT_EQ(font->ReleaseUnusedAtlases(engine::Font::kAtlasIdleFrames), 0);
    label.SetText("Ab Ab");
    StepFrame();
    EXPECT_TRUE(label.Fits());
}

}  // namespace
