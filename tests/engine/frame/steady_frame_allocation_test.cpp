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
#include "engine/input/polygon_hit_shape.h"
#include "engine/input/tap_selectable.h"
#include "engine/input/touch.h"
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
// Stacks are kept for the first four allocations, 16 levels each, in fixed arrays so that
// recording one needs no memory from the heap.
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

// Keeps two endless routines running, one resumed every frame and one by a timer, so that resuming
// coroutines is part of what the test measures.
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
            // Counted before the wait, so the first tick comes when the routine starts and one
            // more with each frame after that.
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    engine::Routine EveryHalfSecond() {
        for (;;) {
            // The wait comes first, so the counter below holds finished half-second waits, not
            // whole seconds.
            co_await engine::Seconds(0.5);
            ++seconds;
        }
    }
};

// Pans the main camera with one finger and zooms it with two, as a game's cameras do.
class Gestures : public engine::Component {
  public:
    float minSize = 50, maxSize = 400;

  protected:
    void LateTick() override {
        engine::Camera* cam = engine::Camera::Main();
        const auto& fingers = engine::Touch::Of(engine::Runtime::Current()).Fingers();
        if (cam == nullptr || fingers.empty()) {
            return;
        }
        const float worldPerPixel = 2 * cam->OrthographicSize() / static_cast<float>(cam->PixelHeight());
        engine::Vector2 d = engine::Touch::GetScreenDelta(fingers) * worldPerPixel;
        auto& t = cam->GetTransform();
        t.SetPosition(t.Position() - engine::Vector3{d.x, d.y, 0});
        cam->SetOrthographicSize(
            std::clamp(cam->OrthographicSize() * engine::Touch::GetPinchRatio(fingers), minSize, maxSize));
    }
};

class SteadyFrameTest : public testsupport::RenderTest {
  protected:
    // A tiled picture of 1024 px, sprites (some off screen, each a tap target), and a HUD of labels with
    // colour tags and buttons.
    engine::TiledPicture& BuildScene(int decodingThreads, float pixelsPerUnit) {
        std::vector<std::uint8_t> px(1024 * 1024 * 4);
        for (std::size_t i = 0; i < px.size(); ++i) {
            px[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 7) / 4096);
        }
        engine::TileStreamingSettings streaming;
        streaming.workerThreads = decodingThreads;
        streaming.mainThreadSeconds = 10;
        streaming.uploadsPerFrame = 100;
        streaming.uploadSeconds = 10;
        engine::TileCache::Of(Rt()).Configure(streaming);
        auto& picture = SceneObject::Create("Picture").AddComponent<engine::TiledPicture>();
        picture.SetPixelsPerUnit(pixelsPerUnit);
        EXPECT_TRUE(picture.SetPyramid(engine::TilePyramid::FromImage(1024, 1024, px, 128)));
        auto tex = engine::Texture::Solid(32, 32, Color::FromBytes(200, 120, 40));
        for (int i = 0; i < 20; ++i) {
            auto& o = SceneObject::Create(engine::Format("Item {0}", i));
            auto& sr = o.AddComponent<engine::SpriteRenderer>();
            sr.SetSprite(engine::Sprite::Create(tex, 1));
            sr.SetSortingOrder(i % 3 + 1);
            sr.GetTransform().SetPosition({-300.0f + i * 30, static_cast<float>(i * 17 % 300) - 150, 0});
            o.AddComponent<engine::PolygonHitShape>().SetPoints({{-16, -16}, {-16, 16}, {16, 16}, {16, -16}});
            o.AddComponent<engine::TapSelectable>();
        }
        BuildHud(tex);
        return picture;
    }
    void BuildHud(const std::shared_ptr<engine::Texture>& tex) {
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
    }
    static void PrintTraces() {
        for (std::int64_t i = 0; i < std::min<std::int64_t>(testsupport::ThisThreadAllocations(), kTraces);
             ++i) {
            std::fprintf(stderr, "--- allocation %lld\n", static_cast<long long>(i + 1));
            backtrace_symbols_fd(t_traces[i], t_traceDepth[i], STDERR_FILENO);
        }
    }
};

TEST_F(SteadyFrameTest, OneHundredSteadyFramesAllocateNothing) {
    auto& cam = MakeCamera(200, {0.2f, 0.2f, 0.2f, 1});
    auto& picture = BuildScene(0, 100);  // tiles decoded on the main thread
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
    EXPECT_EQ(ticker.ticks - ticksBefore, 100);
    EXPECT_GT(ticker.seconds, 0);
    EXPECT_GT(Renderer().DrawCallCount(), 20);
    EXPECT_EQ(testsupport::ThisThreadAllocations(), 0)
        << "allocations in 100 steady frames; the first ones from:";
    PrintTraces();
}

// Panning with a finger, pinching with two and tapping the items: tiles keep arriving (decoded on a
// thread of their own, whose buffers are not the frame's), taps are hit-tested, and the main thread
// allocates nothing.
TEST_F(SteadyFrameTest, PanningPinchingAndTappingAllocateNothingOnTheMainThread) {
    auto& cam = MakeCamera(120, {0.2f, 0.2f, 0.2f, 1});
    auto& picture = BuildScene(1, 1);  // the picture's own pixels at 1:1 and closer
    // Room for a screen of tiles and its ring, not for the picture: the pan keeps bringing tiles.
    engine::TileStreamingSettings streaming = engine::TileCache::Of(Rt()).Settings();
    streaming.budgetBytes = std::size_t{130 * 130 * 4} * 24;
    engine::TileCache::Of(Rt()).Configure(streaming);
    SceneObject* item = nullptr;
    Rt().ForEachRoot([&](SceneObject& o) {
        if (o.Name() == "Item 10") {
            item = &o;
        }
    });
    ASSERT_NE(item, nullptr);
    SceneObject::Create("Gestures").AddComponent<Gestures>();
    auto& touch = engine::Touch::Of(Rt());
    int taps = 0, hits = 0;
    struct Counter {
        int* taps;
        int* hits;
        void OnTap(const engine::TapEvent& e) {
            ++*taps;
            *hits += e.selected != nullptr ? 1 : 0;
        }
    } counter{&taps, &hits};
    auto onTap = engine::Delegate<void(const engine::TapEvent&)>::Bind<&Counter::OnTap>(&counter);
    touch.Tapped().Subscribe(onTap);
    // One round: a drag across (right, then left the next round), a pinch in and out, and taps on an
    // item and beside it.
    auto round = [&](int r) {
        const float y = 150.0f + static_cast<float>(r % 3) * 40;
        const float from = r % 2 == 0 ? 20.0f : 180.0f, step = r % 2 == 0 ? 8.0f : -8.0f;
        touch.Push(engine::MakePointerDown(1, {from, y}));
        StepFrame();
        for (int i = 1; i <= 20; ++i) {
            touch.Push(engine::MakePointerMove(1, {from + i * step, y + static_cast<float>(i % 5) * 6}));
            StepFrame();
        }
        touch.Push(engine::MakePointerUp(1, {from + 20 * step, y}));
        StepFrame();
        touch.Push(engine::MakePointerDown(1, {80, 200}));
        touch.Push(engine::MakePointerDown(2, {120, 200}));
        StepFrame();
        for (int i = 1; i <= 20; ++i) {
            const float spread = 20.0f + static_cast<float>(i <= 10 ? i : 20 - i) * 6;
            touch.Push(engine::MakePointerMove(1, {100 - spread, 200}));
            touch.Push(engine::MakePointerMove(2, {100 + spread, 200}));
            StepFrame();
        }
        touch.Push(engine::MakePointerUp(1, {80, 200}));
        touch.Push(engine::MakePointerUp(2, {120, 200}));
        StepFrame();
        const engine::Vector2 onItem = cam.WorldToScreen(item->GetTransform().Position());
        for (engine::Vector2 at : {onItem, engine::Vector2{5, 395}}) {
            touch.Push(engine::MakePointerDown(3, at));
            StepFrame();
            touch.Push(engine::MakePointerUp(3, at));
            StepFrame();
        }
    };
    for (int r = 0; r < 3; ++r) {  // buffers reach their sizes, the first glyphs and tiles arrive
        round(r);
    }
    const std::uint64_t decodedBefore = engine::TileCache::Of(Rt()).Stats().decoded;
    const engine::Vector3 before = cam.GetTransform().Position();
    taps = hits = 0;
    testsupport::SetThisThreadAllocationHook(&Trace);
    testsupport::CountThisThread(true);
    for (int r = 3; r < 10; ++r) {  // an odd number of drags: the camera ends elsewhere
        round(r);
    }
    testsupport::CountThisThread(false);
    testsupport::SetThisThreadAllocationHook(nullptr);
    touch.Tapped().Unsubscribe(onTap);
    EXPECT_NE(cam.GetTransform().Position(), before);
    EXPECT_GT(engine::TileCache::Of(Rt()).Stats().decoded, decodedBefore) << "the pan brought no tiles";
    EXPECT_EQ(taps, 35);  // every finger down is judged (selection on finger-down)
    EXPECT_GT(hits, 0);
    EXPECT_GT(picture.LastTilesInView(), 0);
    EXPECT_EQ(testsupport::ThisThreadAllocations(), 0)
        << "main-thread allocations while panning and pinching; the first ones from:";
    PrintTraces();
}

}  // namespace
