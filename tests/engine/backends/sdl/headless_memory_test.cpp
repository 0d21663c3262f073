// A long headless run keeps its memory flat: frames drawn offscreen by the GPU renderer are waited for,
// so they cannot pile up faster than the software GL draws them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/backends/sdl/sdl_app.h"
#include "engine/base/format.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "support/engine_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Memory this process holds now, in kB: its resident size, or under AddressSanitizer the heap in use (the
// sanitizer keeps freed blocks resident for a while, which would hide what the program itself holds).
long ResidentKb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
#endif
}

class HeadlessMemoryTest : public testsupport::EngineTest {};

TEST_F(HeadlessMemoryTest, MemoryAfter3000FramesIsWhatItWasAfter300) {
    engine::SdlApp app(Rt());
    engine::SdlAppOptions options;
    options.headless = true;  // the GPU renderer where there is one, as `peekaboo --headless` uses
    options.title = "memory";
    ASSERT_TRUE(app.Open(options));
    EXPECT_TRUE(app.Renderer()->WaitsForFrames());
    auto& cam = engine::SceneObject::Create("Camera").AddComponent<engine::Camera>();
    cam.SetMain();
    auto tex = engine::Texture::Solid(512, 512, engine::Color::FromBytes(90, 120, 200));
    for (int i = 0; i < 30; ++i) {
        auto& sr =
            engine::SceneObject::Create(engine::Format("s{0}", i)).AddComponent<engine::SpriteRenderer>();
        sr.SetSprite(engine::Sprite::Create(tex, 200));
        sr.GetTransform().SetPosition({-2.0f + (i % 5), -4.0f + i / 5 * 1.5f, 0});
    }
    auto& ui = engine::SceneObject::Create("UI");
    ui.AddComponent<engine::Canvas>();
    ui.AddComponent<engine::UIRect>();
    auto& label = ui.CreateChild("Label");
    label.AddComponent<engine::UIRect>().SetSizeDelta({400, 80});
    label.AddComponent<engine::Text>().SetText("3/12 found");

    app.Run(300);
    long after300 = ResidentKb();
    app.Run(2700);
    long after3000 = ResidentKb();
    ASSERT_GT(after300, 0);
    // Unpaced, this scene grew by about 170 kB a frame (over 400 MB here); allow allocator noise.
    EXPECT_LT(after3000 - after300, 40 * 1024)
        << "kB after 300 frames: " << after300 << ", after 3000: " << after3000;
}

}  // namespace
