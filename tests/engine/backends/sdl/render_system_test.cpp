#include "engine/backends/sdl/render_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/base/format.h"
#include "engine/render/render_test_support.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Texture;
using testsupport::ColorNear;

class RenderSystemTest : public testsupport::RenderTest {
  protected:
    // A sprite showing `texture` over the whole 200x400 screen (camera half height 200: 1 px per unit).
    SpriteRenderer& FullScreen(std::shared_ptr<Texture> texture) {
        auto& sr = SceneObject::Create("Sprite").AddComponent<SpriteRenderer>();
        // The second argument is pixels per unit, chosen so that the sprite is 200 units wide: a
        // 300 px texture gets 300 / 200 = 1.5. The y scale then stretches the height to 400. A
        // 1000x500 texture is 100 units high at 5 px per unit, and 400 / 200 * 1000 / 500 = 4
        // brings it to 400.
        sr.SetSprite(Sprite::Create(texture, static_cast<float>(texture->Width()) / kWidth));
        sr.GetTransform().SetLocalScale(
            {1, static_cast<float>(kHeight) / kWidth * texture->Width() / texture->Height(), 1});
        return sr;
    }
};

TEST_F(RenderSystemTest, AChangedRectangleIsAllThatIsUploadedAgain) {
    MakeCamera(200);
    auto tex = Texture::Solid(300, 300, Color::FromBytes(0, 0, 255));
    FullScreen(tex);
    StepFrame();
    // The counters add up over the renderer's life, and the first frame has already uploaded the
    // texture, so later checks are relative to these values.
    auto full = Renderer().FullUploads(), partial = Renderer().PartialUploads();
    // Paint a 10x10 red square in the texture's centre and say only that changed.
    for (int y = 145; y < 155; ++y) {
        for (int x = 145; x < 155; ++x) {
            tex->SetPixel(x, y, {1, 0, 0, 1});
        }
    }
    tex->MarkChanged(145, 145, 10, 10);
    StepFrame();
    EXPECT_EQ(Renderer().FullUploads(), full);
    EXPECT_EQ(Renderer().PartialUploads(), partial + 1);
    // Texture pixel 150 lands at 150 / 1.5 = 100 across the screen, inside the red square. The
    // corner pixel shows that the rest of the texture survived the partial upload.
    EXPECT_TRUE(ColorNear(Pixel(100, 200), {1, 0, 0, 1}, 3));
    EXPECT_TRUE(ColorNear(Pixel(20, 20), {0, 0, 1, 1}, 3));
    // Two changes before the next frame go up together; a whole-texture change is a full upload.
    tex->SetPixel(100, 100, {0, 1, 0, 1});
    tex->MarkChanged(100, 100, 1, 1);
    tex->SetPixel(200, 200, {0, 1, 0, 1});
    tex->MarkChanged(200, 200, 1, 1);
    StepFrame();
    // One more than after the first change, although two rectangles were marked.
    EXPECT_EQ(Renderer().PartialUploads(), partial + 2);
    tex->MarkChanged();
    StepFrame();
    EXPECT_EQ(Renderer().FullUploads(), full + 1);
    // A second renderer that never saw the texture gets all of it, not the last change alone.
    auto other = engine::RenderSystem::ForSurface(kWidth, kHeight);
    tex->SetPixel(10, 10, {0, 1, 0, 1});
    tex->MarkChanged(10, 10, 1, 1);
    // The first renderer draws the new change before the second one runs, so the second cannot
    // rely on that change still being pending for everyone.
    StepFrame();
    other->RenderFrame(Rt());
    EXPECT_EQ(other->FullUploads(), 1u);
    EXPECT_EQ(other->PartialUploads(), 0u);
    // The red square was painted before this renderer existed, so seeing it proves that the older
    // contents were uploaded too.
    EXPECT_TRUE(ColorNear(other->PixelAt(100, 200), {1, 0, 0, 1}, 3));
}

TEST_F(RenderSystemTest, ATextureOverTheSizeLimitIsDrawnFromAHalvedCopy) {
    // Must come before the frame that uploads the texture. Both sides are halved until they fit:
    // 1000x500, 500x250, 250x125.
    Renderer().SetMaxTextureSide(256);
    MakeCamera(200);
    // 1000x500: left half red, right half green.
    std::vector<std::uint8_t> px(1000 * 500 * 4);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 1000; ++x) {
            // Rows of 1000 pixels, 4 bytes each. Blue is never written and stays at the zero the
            // vector starts with.
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * 1000 + x) * 4];
            p[0] = x < 500 ? 255 : 0;
            p[1] = x < 500 ? 0 : 255;
            p[3] = 255;
        }
    }
    FullScreen(Texture::FromPixels(1000, 500, std::move(px)));
    StepFrame();
    EXPECT_TRUE(Logs().Contains(
        "RenderSystem: a 1000x500 texture is over the 256 px limit; drawn from a 250x125 copy"));
    // Both points lie well away from the colour border at x = 100, where shrinking may blend red
    // and green.
    EXPECT_TRUE(ColorNear(Pixel(50, 200), {1, 0, 0, 1}, 3));
    EXPECT_TRUE(ColorNear(Pixel(150, 200), {0, 1, 0, 1}, 3));
    // The copy needs 250 * 125 * 4 = 125000 bytes. This is a lower bound, so other textures may
    // count as well; the next line rules out the full 2000000.
    EXPECT_EQ(Renderer().TextureBytes() >= 250u * 125 * 4, true);
    EXPECT_LT(Renderer().TextureBytes(), 1000u * 500 * 4);
}

TEST_F(RenderSystemTest, ATextureThatNeedNotBeReadGivesUpItsPixelsOnceUploaded) {
    MakeCamera(200);
    auto kept = Texture::Solid(300, 300, Color::White());
    auto released = Texture::Solid(300, 300, Color::FromBytes(200, 100, 50));
    released->SetKeepsPixels(false);
    FullScreen(kept).SetColor({1, 1, 1, 0.5f});
    // Puts this sprite above the other full-screen one, so the pixel read at the end is its
    // colour.
    FullScreen(released).SetSortingOrder(1);
    StepFrame();
    EXPECT_TRUE(kept->HasPixels());
    EXPECT_FALSE(released->HasPixels());
    // With the pixels gone, a read gives the clear colour instead of failing.
    EXPECT_EQ(released->GetPixel(1, 1), Color::Clear());
    StepFrame();  // still drawn from the GPU copy
    EXPECT_TRUE(ColorNear(Pixel(100, 200), Color::FromBytes(200, 100, 50), 3));
}

TEST_F(RenderSystemTest, ScaledQuadsDrawnAgainComeFromCopiesWithTheSamePixels) {
    MakeCamera(200);
    auto tex = Texture::FromPixels(300, 300, testsupport::PatternPixels(300, 300, 255));
    FullScreen(tex);  // scaled, opaque
    auto& over = FullScreen(tex);
    over.SetSortingOrder(1);
    over.SetColor({1, 0.5f, 1, 0.5f});  // scaled, blended and tinted
    over.GetTransform().SetLocalScale({0.7f, 0.9f, 1});
    over.GetTransform().SetPosition({-70, 30, 0});  // over the left edge
    std::vector<std::vector<std::uint8_t>> frames(3);
    int w = 0, h = 0;
    for (auto& f : frames) {
        StepFrame();
        ASSERT_TRUE(Renderer().ReadFrame(f, w, h));
    }
    EXPECT_GT(Renderer().ScaledCopyDraws(), 0u);  // the third frame at least
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
    // New texels reach the screen: the copies made of the old ones are not drawn again.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            tex->SetPixel(x, y, {0, 1, 0, 1});
        }
    }
    tex->MarkChanged();
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(190, 200), {0, 1, 0, 1}, 3));
    StepFrame();
    StepFrame();
    EXPECT_TRUE(ColorNear(Pixel(190, 200), {0, 1, 0, 1}, 3));
}

TEST_F(RenderSystemTest, AZoomAndTheScreenItComesToRestOnAreDrawnWithSdlsOwnPixels) {
    MakeCamera(200);
    auto tex = Texture::FromPixels(300, 300, testsupport::PatternPixels(300, 300, 255));
    auto& picture = FullScreen(tex);  // opaque, scaled, reaching past the edges as it grows
    auto& tint = FullScreen(tex);     // blended and tinted on top, as a HUD's shapes are
    tint.SetSortingOrder(1);
    tint.SetColor({0.2f, 0.16f, 0.26f, 0.55f});
    tint.GetTransform().SetLocalScale({0.4f, 0.3f, 1});
    tint.GetTransform().SetPosition({-90, 120, 0});  // reaching past the left edge
    // The same frames drawn by SDL alone, as they were before the render system drew any itself.
    auto sdlOnly = engine::RenderSystem::ForSurface(kWidth, kHeight);
    sdlOnly->SetDirectSoftwareDrawing(false);
    std::vector<std::uint8_t> ours, theirs;
    int w = 0, h = 0;
    auto frame = [&](float scale) {
        picture.GetTransform().SetLocalScale({scale, scale * kHeight / kWidth, 1});
        StepFrame();
        sdlOnly->RenderFrame(Rt());
        ASSERT_TRUE(Renderer().ReadFrame(ours, w, h));
        ASSERT_TRUE(sdlOnly->ReadFrame(theirs, w, h));
        EXPECT_EQ(ours, theirs) << "at scale " << scale;
    };
    frame(1.0f);
    // A pinch: every frame a new size, a size coming back after a while, then the screen at rest.
    for (float scale : {1.04f, 1.09f, 1.15f, 1.22f, 1.09f, 1.3f, 1.3f, 1.3f, 1.3f}) {
        frame(scale);
    }
    // A pan at that size: the copies made of the parts on screen grow as other parts come on.
    const auto copies = Renderer().ScaledCopiesMade();
    for (float x : {-13.0f, -27.0f, -40.0f, -20.0f, 5.0f, 31.0f}) {
        picture.GetTransform().SetPosition({x, x * 0.5f, 0});
        frame(1.3f);
    }
    EXPECT_EQ(Renderer().ScaledCopiesMade(), copies) << "the pan draws from the copies it had";
    EXPECT_GE(Renderer().DirectStretches(), 6u);
    EXPECT_GT(Renderer().DirectBlends(), 0u);
    EXPECT_GT(Renderer().ScaledCopyDraws(), 0u);
    EXPECT_EQ(sdlOnly->DirectStretches(), 0u);
    EXPECT_EQ(sdlOnly->DirectBlends(), 0u);
}

TEST_F(RenderSystemTest, AScreenCoveredByOpaqueQuadsIsNotClearedAndOneThatIsNotIsDrawnOverAClear) {
    MakeCamera(200, Color::FromBytes(10, 20, 30));
    std::vector<std::uint8_t> px(200 * 400 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        px[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(i * 7);
    }
    auto& picture = FullScreen(Texture::FromPixels(200, 400, std::move(px)));  // unscaled, opaque
    auto& over = FullScreen(Texture::Solid(8, 8, Color::White()));
    over.SetSortingOrder(1);
    over.SetColor({1, 0.3f, 0.2f, 0.4f});  // blended on top: drawn twice over, it would show
    auto sdlOnly = engine::RenderSystem::ForSurface(kWidth, kHeight);
    sdlOnly->SetDirectSoftwareDrawing(false);
    std::vector<std::uint8_t> ours, theirs;
    int w = 0, h = 0;
    auto frame = [&] {
        StepFrame();
        sdlOnly->RenderFrame(Rt());
        ASSERT_TRUE(Renderer().ReadFrame(ours, w, h));
        ASSERT_TRUE(sdlOnly->ReadFrame(theirs, w, h));
        EXPECT_EQ(ours, theirs);
    };
    frame();
    frame();
    frame();
    EXPECT_EQ(Renderer().ClearsSkipped(), 2u);
    EXPECT_EQ(Renderer().ClearRedraws(), 0u);
    // The picture moves off the left edge: the strip it leaves must show the background again.
    picture.GetTransform().SetPosition({50, 0, 0});
    frame();
    EXPECT_EQ(Renderer().ClearRedraws(), 1u);
    EXPECT_TRUE(ColorNear(Pixel(20, 200),
                          Color::Lerp(Color::FromBytes(10, 20, 30), Color::FromBytes(255, 77, 51), 0.4f), 3));
    frame();  // not covered in the last frame: cleared first, nothing drawn twice
    EXPECT_EQ(Renderer().ClearRedraws(), 1u);
    EXPECT_EQ(Renderer().ClearsSkipped(), 2u);
    EXPECT_EQ(sdlOnly->ClearsSkipped(), 0u);
}

TEST_F(RenderSystemTest, SpritesOutOfViewAreNotDrawn) {
    MakeCamera(200);
    auto tex = Texture::Solid(8, 8, Color::White());
    for (int i = 0; i < 20; ++i) {
        auto& sr = SceneObject::Create(engine::Format("s{0}", i)).AddComponent<SpriteRenderer>();
        sr.SetSprite(Sprite::Create(tex, 1));
        // The view reaches 100 units to either side. Sprites 0 to 4 sit in its middle, the others
        // at x = 1050 to 1190.
        sr.GetTransform().SetPosition({i < 5 ? 0.0f : 1000.0f + i * 10, 0, 0});
    }
    StepFrame();
    // The five visible sprites share a texture and still count as five calls on this renderer.
    EXPECT_EQ(Renderer().DrawCallCount(), 5);
}

}  // namespace
