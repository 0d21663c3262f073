// The accelerated renderer through the GL driver, in a file of its own: test files that open a window run
// without the exit-time leak check (tests/CMakeLists.txt says why), and the software-renderer tests beside
// it keep that check.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_test_support.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Sprite;
using engine::Texture;

// On a GPU renderer a HUD of labels and buttons is a few batches, not one call per glyph.
TEST(RenderSystemGpuTest, AHudOfLabelsAndSmallImagesBatchesIntoAFewDraws) {
    engine::ScopedLogCapture logs;
    engine::Runtime runtime;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    engine::RenderSystem::RequestGlContextAttributes();  // as the program's host does
    SDL_GL_LoadLibrary(nullptr);  // kept loaded: unloading the GL driver leaks its allocations
    SDL_Window* window = SDL_CreateWindow("batch", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    auto renderer = engine::RenderSystem::ForWindow(window, engine::RendererKind::Accelerated);
    ASSERT_TRUE(renderer);
    if (renderer->IsSoftware()) {
        renderer.reset();
        SDL_DestroyWindow(window);
        GTEST_SKIP() << "no GPU renderer here";
    }
    renderer->Install(runtime.Loop());
    auto& cam = SceneObject::Create("Camera").AddComponent<engine::Camera>();
    cam.SetMain();
    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<engine::Canvas>();
    ui.AddComponent<engine::UIRect>();
    auto icon = Texture::Solid(64, 64, Color::FromBytes(40, 160, 90));
    for (int i = 0; i < 4; ++i) {
        auto& o = ui.CreateChild(engine::Format("Button {0}", i));
        auto& r = o.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetSizeDelta({100, 60});
        r.SetAnchoredPosition({80.0f + i * 120, 80});
        o.AddComponent<engine::Image>().SetSprite(Sprite::Create(icon, 100));
    }
    for (int i = 0; i < 10; ++i) {
        auto& o = ui.CreateChild(engine::Format("Label {0}", i));
        auto& r = o.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 1}, {1, 1});
        r.SetSizeDelta({-40, 60});
        r.SetAnchoredPosition({0, -40.0f - i * 70});
        auto& t = o.AddComponent<engine::Text>();
        t.SetFontSize(40);
        t.SetText(engine::Format("Label number {0}", i));
    }
    runtime.Step(1.0 / 60);
    runtime.Step(1.0 / 60);
    // The labels share one glyph atlas and the buttons the small-image atlas: two runs.
    EXPECT_LE(renderer->DrawCallCount(), 2);
    renderer.reset();
    SDL_DestroyWindow(window);
}

// One frame of what the game draws, on the GL renderer of `window`: a tile page's cell scaled up and a
// picture scaled down (opaque, filtered), a tinted translucent sprite over them, and a canvas of a small
// tinted image and a label (the HUD's atlases, blended). Returns the frame's RGBA pixels.
std::vector<std::uint8_t> DrawGameLikeFrame(SDL_Window* window, bool bgraTextures, bool& usedBgra,
                                            int& depthBits) {
    engine::Runtime runtime;
    auto renderer = engine::RenderSystem::ForWindow(window, engine::RendererKind::Accelerated);
    if (!renderer || renderer->IsSoftware()) {
        return {};
    }
    renderer->SetBgraTextures(bgraTextures);
    usedBgra = renderer->UsesBgraTextures();
    depthBits = -1;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    renderer->Install(runtime.Loop());
    auto& camObject = SceneObject::Create("Camera");
    auto& cam = camObject.AddComponent<engine::Camera>();
    cam.SetOrthographicSize(480);  // one unit a pixel on the 540x960 window
    cam.SetBackgroundColor(Color::FromBytes(30, 60, 90));
    cam.SetMain();
    auto page = Texture::GpuOnly(1028, 1028);
    page->WriteRegion(0, 0, 514, 514, testsupport::PatternPixels(514, 514, 255), true);
    page->DeclareOpaque(true);
    auto& tile = SceneObject::Create("Tile").AddComponent<engine::SpriteRenderer>();
    tile.SetSprite(Sprite::Create(page, {1, 1, 512, 512}, {0.5f, 0.5f}, 1));
    tile.GetTransform().SetLocalScale({1.37f, 1.37f, 1});
    tile.GetTransform().SetPosition({-60, 150, 0});
    auto picture = Texture::FromPixels(300, 300, testsupport::PatternPixels(300, 300, 255));
    auto& small = SceneObject::Create("Picture").AddComponent<engine::SpriteRenderer>();
    small.SetSprite(Sprite::Create(picture, 1));
    small.GetTransform().SetLocalScale({0.77f, 0.77f, 1});
    small.GetTransform().SetPosition({120, -300, 0});
    small.SetSortingOrder(1);
    auto& over = SceneObject::Create("Over").AddComponent<engine::SpriteRenderer>();
    over.SetSprite(
        Sprite::Create(Texture::FromPixels(300, 300, testsupport::PatternPixels(300, 300, 160)), 1));
    over.SetColor({1, 0.5f, 1, 0.6f});
    over.GetTransform().SetLocalScale({1.1f, 0.9f, 1});
    over.GetTransform().SetPosition({40, -100, 0});
    over.SetSortingOrder(2);
    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<engine::Canvas>();
    ui.AddComponent<engine::UIRect>();
    auto& icon = ui.CreateChild("Icon");
    auto& iconRect = icon.AddComponent<engine::UIRect>();
    iconRect.SetAnchors({0, 0}, {0, 0});
    iconRect.SetSizeDelta({150, 90});
    iconRect.SetAnchoredPosition({120, 120});
    auto& image = icon.AddComponent<engine::Image>();
    image.SetSprite(
        Sprite::Create(Texture::FromPixels(64, 64, testsupport::PatternPixels(64, 64, 200)), 100));
    image.SetColor({0.9f, 1, 0.7f, 0.8f});
    auto& label = ui.CreateChild("Label");
    auto& labelRect = label.AddComponent<engine::UIRect>();
    labelRect.SetAnchors({0, 1}, {1, 1});
    labelRect.SetSizeDelta({-40, 60});
    labelRect.SetAnchoredPosition({0, -60});
    auto& text = label.AddComponent<engine::Text>();
    // A font of its own: glyph atlases live on the GPU only, so another renderer cannot draw the shared
    // font's glyphs that this one uploaded.
    text.SetFont(engine::Font::Load(engine::Font::kDefaultPath));
    text.SetFontSize(40);
    text.SetText("Found 3 of 12");
    runtime.Step(1.0 / 60);
    renderer->RequestCapture();
    runtime.Step(1.0 / 60);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer->ReadFrame(rgba, w, h)) {
        rgba.clear();
    }
    return rgba;
}

// Desktop GL keeps textures as BGRA and has no depth buffer, so Mesa's software GL draws the game's
// rectangles on its fast path; the picture is the one the driver's usual path draws from RGBA textures,
// but for rounding (bilinear weights and blending in 8 bits on one path, in floats on the other).
TEST(RenderSystemGpuTest, BgraTexturesDrawTheSamePictureAsRgbaOnes) {
    engine::ScopedLogCapture logs;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    engine::RenderSystem::RequestGlContextAttributes();
    SDL_GL_LoadLibrary(nullptr);
    SDL_Window* window = SDL_CreateWindow("bgra", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    bool bgra = false, rgba = true;
    int depth = -1, unusedDepth = -1;
    auto fast = DrawGameLikeFrame(window, true, bgra, depth);
    auto usual = DrawGameLikeFrame(window, false, rgba, unusedDepth);
    SDL_DestroyWindow(window);
    if (fast.empty()) {
        GTEST_SKIP() << "no GPU renderer here";
    }
    EXPECT_FALSE(rgba);
    EXPECT_EQ(depth, 0);
    ASSERT_EQ(fast.size(), usual.size());
    ASSERT_EQ(fast.size(), std::size_t{540} * 960 * 4);
    int worst = 0;
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < fast.size(); i += 4) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            d = std::max(d, std::abs(int{fast[i + c]} - int{usual[i + c]}));
        }
        worst = std::max(worst, d);
        differing += d > 0 ? 1 : 0;
        drawn += (fast[i] != 30 || fast[i + 1] != 60 || fast[i + 2] != 90) ? 1 : 0;
    }
    EXPECT_GT(drawn, fast.size() / 4 / 2);  // the drawing covers most of the frame
    EXPECT_LE(worst, 3) << differing << " pixels differ";
    if (bgra) {
        // Nothing is moved or lost: only rounding differs, in few pixels.
        EXPECT_LT(differing, fast.size() / 4 / 4);
    } else {
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
