// Frames of an opening, open and closing dialog with its shroud allocate nothing: the routines, fades and
// events of the UI framework run on what the creating call set up. Counted through the address
// sanitizer's allocation hooks, so the test runs in the sanitized (Debug) build only.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ui/alert_dialog.h"
#include "core/ui/ui_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace uitest {
namespace {

thread_local bool t_counting = false;
thread_local std::uint64_t t_allocations = 0;

[[maybe_unused]] void OnMalloc(const volatile void*, std::size_t) {
    if (t_counting) {
        ++t_allocations;
    }
}
[[maybe_unused]] void OnFree(const volatile void*) {}

bool InstallHooks() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
#else
    return false;
#endif
}

class UIFrameAllocationsTest : public UITest {
  protected:
    // Allocations made by each of `n` frames.
    std::vector<std::uint64_t> CountFrames(int n) {
        std::vector<std::uint64_t> counts;
        counts.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            t_allocations = 0;
            t_counting = true;
            StepFrame();
            t_counting = false;
            counts.push_back(t_allocations);
        }
        return counts;
    }
};

TEST_F(UIFrameAllocationsTest, OpeningOpenAndClosingFramesAllocateNothing) {
    if (!InstallHooks()) {
        GTEST_SKIP() << "allocation hooks need the address sanitizer";
    }
    Start();
    StepFrames(3);  // the engine's own first-use growth
    ShowAlert signal;
    signal.AlertType = AlertDialogType::YesNo;
    signal.Title = "Title";
    signal.Message = "Body";
    Broker().Dispatch(signal);
    auto* alert = dynamic_cast<AlertDialog*>(Ui().GetLastDialog());
    ASSERT_NE(alert, nullptr);
    engine::Weak<engine::SceneObject> object(&alert->Object());
    // The fade-in (0.25 s) and a second of being open.
    std::vector<std::uint64_t> open = CountFrames(75);
    EXPECT_EQ(open, std::vector<std::uint64_t>(75, 0));
    EXPECT_TRUE(alert->ViewGroup()->Interactable());

    alert->negativeButton->Click();
    // The closing animation (0.2 s = 12 frames) until, in its last frame, the view logs its close and is
    // destroyed; that frame allocates for the log line and the engine's list of objects to free.
    std::vector<std::uint64_t> closing;
    std::uint64_t lastFrame = 0;
    while (object && closing.size() < 30) {
        lastFrame = CountFrames(1)[0];
        if (object) {
            closing.push_back(lastFrame);
        }
    }
    EXPECT_FALSE(object);
    EXPECT_GT(lastFrame, 0u);  // the counter does see allocations
    EXPECT_GE(closing.size(), 10u);
    EXPECT_EQ(closing, std::vector<std::uint64_t>(closing.size(), 0));
    // The shroud's fade-out ends with the view's; after both, an idle frame allocates nothing either.
    StepFrames(2);
    EXPECT_EQ(CountFrames(5), std::vector<std::uint64_t>(5, 0));
}

}  // namespace
}  // namespace uitest
