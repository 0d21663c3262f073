// The accelerated renderer through the GL driver, in a file of its own: test files that open a window run
// without the exit-time leak check (tests/CMakeLists.txt says why), and the software-renderer tests beside
// it keep that check.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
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

}  // namespace
