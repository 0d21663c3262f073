// A steady frame of the engine allocates nothing: sprites, texts, buttons, a tiled picture and routines,
// drawn by the software renderer, for 100 frames. Counting replaces the program's operator new; only
// allocations on the test's own thread while counting is on are counted (the tile decoder's thread is not
// part of a frame).

#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/base/format.h"
#include "engine/loop/routine.h"
#include "engine/render/render_test_support.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tiled_picture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "support/counting_allocator.h"

namespace {
constexpr int kTraces = 4;
thread_local void* t_traces[kTraces][16];
thread_local int t_traceDepth[kTraces];

// Where the first few counted allocations come from.
void Trace(std::int64_t index) {
    if (index < kTraces) {
        t_traceDepth[index] = backtrace(t_traces[index], 16);
    }
}
}  // namespace

namespace {

using engine::Color;
using engine::SceneObject;

class Ticker : public engine::Component {
  public:
    int ticks = 0;
    int seconds = 0;

  protected:
    void OnStart() override {
        StartRoutine(EveryFrame());
        StartRoutine(EveryHalfSecond());
    }

  private:
    engine::Routine EveryFrame() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    engine::Routine EveryHalfSecond() {
        for (;;) {
            co_await engine::Seconds(0.5);
            ++seconds;
        }
    }
};

class SteadyFrameTest : public testsupport::RenderTest {};

TEST_F(SteadyFrameTest, OneHundredSteadyFramesAllocateNothing) {
    auto& cam = MakeCamera(200, {0.2f, 0.2f, 0.2f, 1});
    // A tiled picture of 1024 px, streamed on the main thread.
    std::vector<std::uint8_t> px(1024 * 1024 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        px[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 7) / 4096);
    }
    engine::TileStreamingSettings streaming;
    streaming.workerThreads = 0;
    streaming.mainThreadSeconds = 10;
    streaming.uploadsPerFrame = 100;
    streaming.uploadSeconds = 10;
    engine::TileCache::Of(Rt()).Configure(streaming);
    auto& picture = SceneObject::Create("Picture").AddComponent<engine::TiledPicture>();
    ASSERT_TRUE(picture.SetPyramid(engine::TilePyramid::FromImage(1024, 1024, px, 128)));
    // Sprites, some off screen.
    auto tex = engine::Texture::Solid(32, 32, Color::FromBytes(200, 120, 40));
    for (int i = 0; i < 20; ++i) {
        auto& sr = SceneObject::Create(engine::Format("Item {0}", i)).AddComponent<engine::SpriteRenderer>();
        sr.SetSprite(engine::Sprite::Create(tex, 1));
        sr.SetSortingOrder(i % 3 + 1);
        sr.GetTransform().SetPosition({-300.0f + i * 30, static_cast<float>(i * 17 % 300) - 150, 0});
    }
    // A HUD: labels with colour tags and buttons.
    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<engine::Canvas>();
    ui.AddComponent<engine::UIRect>();
    for (int i = 0; i < 4; ++i) {
        auto& label = ui.CreateChild(engine::Format("Label {0}", i));
        auto& r = label.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 1}, {1, 1});
        r.SetSizeDelta({-20, 40});
        r.SetAnchoredPosition({0, -30.0f - i * 45});
        auto& t = label.AddComponent<engine::Text>();
        t.SetFontSize(28);
        t.SetText(engine::Format("<color=#B791B7>{0}</color>/12 found", i));
        auto& button = ui.CreateChild(engine::Format("Button {0}", i));
        auto& br = button.AddComponent<engine::UIRect>();
        br.SetAnchors({0, 0}, {0, 0});
        br.SetSizeDelta({40, 40});
        br.SetAnchoredPosition({30.0f + i * 45, 30});
        button.AddComponent<engine::Image>().SetSprite(engine::Sprite::Create(tex, 100));
        button.AddComponent<engine::Button>();
    }
    auto& ticker = SceneObject::Create("Ticker").AddComponent<Ticker>();
    cam.GetTransform().SetPosition({37, -21, -10});

    StepFrames(10);  // tiles arrive, glyphs are rasterised, buffers reach their sizes
    ASSERT_EQ(picture.LastStandIns(), 0);
    int ticksBefore = ticker.ticks;
    testsupport::SetThisThreadAllocationHook(&Trace);
    testsupport::CountThisThread(true);
    StepFrames(100);
    testsupport::CountThisThread(false);
    testsupport::SetThisThreadAllocationHook(nullptr);
    const std::int64_t allocations = testsupport::ThisThreadAllocations();
    EXPECT_EQ(ticker.ticks - ticksBefore, 100);
    EXPECT_GT(ticker.seconds, 0);
    EXPECT_GT(Renderer().DrawCallCount(), 20);
    EXPECT_EQ(allocations, 0) << "allocations in 100 steady frames; the first ones from:";
    for (std::int64_t i = 0; i < std::min<std::int64_t>(allocations, kTraces); ++i) {
        std::fprintf(stderr, "--- allocation %lld\n", static_cast<long long>(i + 1));
        backtrace_symbols_fd(t_traces[i], t_traceDepth[i], STDERR_FILENO);
    }
}

}  // namespace
