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

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
// Set while a stack is being taken, so that an allocation made by backtrace itself neither calls
// Count's body again nor adds to the total.
thread_local bool t_inHook = false;
// Stacks are kept for the first four allocations, 16 levels each, in fixed arrays so that
// recording one needs no memory from the heap.
constexpr int kTraces = 4;
thread_local void* t_traces[kTraces][16];
thread_local int t_traceDepth[kTraces];

void Count() {
    if (t_counting && !t_inHook) {
        t_inHook = true;  // backtrace may allocate on its first call
        // The running total doubles as the index of the next free trace, so it is raised only
        // after the stack is stored. Later allocations are counted without a stack.
        if (t_allocations < kTraces) {
            t_traceDepth[t_allocations] = backtrace(t_traces[t_allocations], 16);
        }
        ++t_allocations;
        t_inHook = false;
    }
}

void* Allocate(std::size_t size) {
    Count();
    // malloc may return null for size 0, which would look like a failure here, while operator new
    // has to return a real pointer. One byte is requested instead.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    std::size_t a = std::max(sizeof(void*), static_cast<std::size_t>(align));
    Count();
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // demands: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128. Size 0 counts as 1, so
    // it takes one full unit.
    void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow forms go through the same counted path and turn the exception into the null their
// callers expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Aligned forms too, so no block is made by one allocator and freed by another.
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
// free accepts blocks from both malloc and aligned_alloc, so each form of delete can do the same
// and ignore the size and alignment it is given.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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

class SteadyFrameTest : public testsupport::RenderTest {};

TEST_F(SteadyFrameTest, OneHundredSteadyFramesAllocateNothing) {
    auto& cam = MakeCamera(200, {0.2f, 0.2f, 0.2f, 1});
    // A tiled picture of 1024 px, streamed on the main thread.
    std::vector<std::uint8_t> px(1024 * 1024 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        // Each fourth byte is alpha and stays opaque. A row is 4096 bytes, so the other channels
        // grow by about 7 a row and wrap at 256: the first byte of row 10 is 70.
        px[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 7) / 4096);
    }
    engine::TileStreamingSettings streaming;
    // Without workers the tile work falls on the thread whose allocations are counted. The large
    // time and upload limits below let the tiles arrive within the ten warm-up frames.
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
        // x runs from -300 to 270 in steps of 30, and y wraps around: item 18 gets 306 % 300 - 150
        // = -144.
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
    // Placed before the warm-up and left alone afterwards, so no new tiles or sprites come into
    // view while counting.
    cam.GetTransform().SetPosition({37, -21, -10});

    StepFrames(10);  // tiles arrive, glyphs are rasterised, buffers reach their sizes
    // Stops the test if the picture is not complete yet, since tiles still arriving would be
    // counted as allocations of a steady frame.
    ASSERT_EQ(picture.LastStandIns(), 0);
    int ticksBefore = ticker.ticks;
    // Also restarts the trace index, so the stacks kept are those of the first measured
    // allocations.
    t_allocations = 0;
    t_counting = true;
    StepFrames(100);
    // Switched off before the checks, because a failing expectation builds its message on the
    // heap.
    t_counting = false;
    // These three checks show that the frames did real work: the routine ran once in each, the
    // timer fired and the scene was drawn. A count of zero over an idle scene would prove nothing.
    EXPECT_EQ(ticker.ticks - ticksBefore, 100);
    EXPECT_GT(ticker.seconds, 0);
    EXPECT_GT(Renderer().DrawCallCount(), 20);
    EXPECT_EQ(t_allocations, 0) << "allocations in 100 steady frames; the first ones from:";
    // Runs only after a failure. The bound is needed because the total can be larger than the
    // number of stored stacks.
    for (long i = 0; i < std::min<long>(t_allocations, kTraces); ++i) {
        std::fprintf(stderr, "--- allocation %ld\n", i + 1);
        // Writes straight to the descriptor, without the heap block that backtrace_symbols would
        // return.
        backtrace_symbols_fd(t_traces[i], t_traceDepth[i], STDERR_FILENO);
    }
}

}  // namespace
