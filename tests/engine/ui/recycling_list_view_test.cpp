/*
 * Drives a recycling list through a fake data source that records the indices it is asked for, so
 * a test can tell a cell kept in place from one handed out again. ReloadData or a scroll change
 * makes the list ask the source for cells; the source dequeues one from the "Cell" template, names
 * it after its index and returns it. The tap and drag test feeds the same points to the static
 * pointer functions of the list and of UIInput, the list first, so that scrolling and clicking can
 * be told apart.
 */
#include "engine/ui/recycling_list_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_test_support.h"

namespace {

using engine::Button;
using engine::Image;
using engine::RecyclingListView;
using engine::SceneObject;
using engine::UIRect;
using engine::Vector2;

// Cells 100 units high; each shows its index in its name and counts taps on its button.
class Source : public engine::IRecyclingListDataSource {
  public:
    int count = 10;
    float size = 100;
    // Indices in the order the list asked for them. Tests clear it before an action, so that it
    // then holds that action's requests alone.
    std::vector<int> asked;
    int GetNumberOfCells(RecyclingListView&) override { return count; }
    float GetCellSize(RecyclingListView&, int) override { return size; }
    UIRect* GetCellView(RecyclingListView& list, int index) override {
        asked.push_back(index);
        // A null cell, as when no template has the name, is passed on to the list, which leaves a
        // gap for it.
        UIRect* cell = list.DequeueCell("Cell");
        if (cell != nullptr) {
            // The name is set at every hand-out, because a reused cell still bears the name of the
            // index it showed before.
            cell->Object().SetName("cell " + std::to_string(index));
        }
        return cell;
    }
};

class RecyclingListViewTest : public testsupport::UIRenderTest {
  protected:
    RecyclingListViewTest() {
        Rt().GetTemplates().Register("Cell", [this](SceneObject& root) {
            root.AddComponent<UIRect>();
            root.AddComponent<Image>().SetColor({0, 0.5f, 0, 1});
            // The name is read at the time of the tap, not when the listener is added, so a
            // recycled cell reports the index it shows now.
            root.AddComponent<Button>().AddListener([this, &root] { tapped.push_back(root.Name()); });
        });
        auto& canvas = MakeCanvas();
        // A 200 x 300 viewport whose top edge is at y = 350 on the 200 x 400 surface.
        auto& viewport = Box(canvas.Object(), {0, 50}, {200, 300}, "list");
        viewport.Object().AddComponent<Image>().SetColor({0, 0, 0, 0});
        list = &viewport.Object().AddComponent<RecyclingListView>();
        list->SetDataSource(&source);
    }

    // Top edge of a cell's rectangle in screen pixels.
    static float TopOf(UIRect* cell) { return cell->ScreenRect().y + cell->ScreenRect().height; }

    Source source;
    RecyclingListView* list = nullptr;
    std::vector<std::string> tapped;
};

TEST_F(RecyclingListViewTest, BuildsOnlyTheCellsInSightAndPlacesThemFromTheTop) {
    list->ReloadData();
    // The viewport sees 0 to 300, which is cells 0 to 2. Cell 3 starts exactly at 300, and
    // touching the edge is not enough to be built.
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(source.asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->BuiltCellCount(), 3);
    EXPECT_FLOAT_EQ(list->ContentHeight(), 1000);
    // 1000 units of content less the 300 of the viewport.
    EXPECT_FLOAT_EQ(list->MaxScrollOffset(), 700);
    for (int i = 0; i < 3; ++i) {
        UIRect* cell = list->VisibleCell(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(TopOf(cell), 350.0f - 100.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(cell->ScreenRect().width, 200);
        EXPECT_FLOAT_EQ(cell->ScreenRect().height, 100);
    }
}

TEST_F(RecyclingListViewTest, ScrollingReusesCellsThatLeaveAndAsksOnlyForNewIndices) {
    list->ReloadData();
    // Kept to compare addresses later: the same pointer under another index proves reuse.
    UIRect* first = list->VisibleCell(0);
    source.asked.clear();

    list->SetScrollOffset(150);  // 1.5 .. 4.5 cells down
    // The view spans 150 to 450, so cell 1 (100 to 200) and cell 4 (400 to 500) are each half in
    // sight.
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(source.asked, (std::vector<int>{3, 4}));
    EXPECT_EQ(list->VisibleCell(3), first) << "the cell that left at the top comes back at the bottom";
    // Two cells were needed and one had left, so a single new one joins the first three.
    EXPECT_EQ(list->BuiltCellCount(), 4);
    // Scrolling down moves the content up: cell 1 has its top at 350 - 100 + 150 = 400.
    EXPECT_FLOAT_EQ(TopOf(list->VisibleCell(1)), 350.0f + 50.0f);
    EXPECT_FLOAT_EQ(TopOf(list->VisibleCell(4)), 350.0f - 250.0f);

    // All the way down and back: no more than the cells one screen needs are ever built.
    for (float offset = 150; offset <= 700; offset += 37) {
        // A step of 37 does not divide the cell height, so the viewport cuts the cells at a
        // different place each time. The last stop is 668.
        list->SetScrollOffset(offset);
    }
    list->SetScrollOffset(10000);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 700);
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{7, 8, 9}));
    list->SetScrollOffset(-50);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);
    // A 300 unit view can overlap at most four cells of 100.
    EXPECT_LE(list->BuiltCellCount(), 4);
    EXPECT_EQ(list->VisibleCell(0)->Object().Name(), "cell 0");
}

TEST_F(RecyclingListViewTest, ReloadRefillsCellsInSightAndFollowsTheNewCount) {
    list->ReloadData();
    list->SetScrollOffset(400);
    source.count = 2;
    source.asked.clear();
    // Passing false keeps the scroll offset; the default goes back to the top.
    list->ReloadData(false);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0) << "the kept offset is clamped into the shorter range";
    // Two cells make 200 units, less than the viewport, so the only valid offset is 0.
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(source.asked, (std::vector<int>{0, 1}));

    source.count = 0;
    list->ReloadData();
    EXPECT_TRUE(list->VisibleIndices().empty());
    // Without a source the list counts as empty, and the frames stepped below must cope with that.
    list->SetDataSource(nullptr);
    list->ReloadData();
    EXPECT_EQ(list->NumberOfCells(), 0);
    StepFrames(2);
}

TEST_F(RecyclingListViewTest, AMissingTemplateOrCellIsLoggedAndLeavesAGap) {
    struct Broken : engine::IRecyclingListDataSource {
        int GetNumberOfCells(RecyclingListView&) override { return 3; }
        float GetCellSize(RecyclingListView&, int) override { return 100; }
        UIRect* GetCellView(RecyclingListView& l, int) override { return l.DequeueCell("NoSuchCell"); }
    } broken;
    list->SetDataSource(&broken);
    list->ReloadData();
    EXPECT_TRUE(list->VisibleIndices().empty());
    EXPECT_TRUE(Logs().Contains("RecyclingListView list: no cell template \"NoSuchCell\""));
    // The broken source lives on this test's stack while the list lives on into the fixture's
    // teardown, so it is detached first.
    list->SetDataSource(nullptr);
}

TEST_F(RecyclingListViewTest, ATapWithoutMovementReachesTheCellAndADragScrollsWithoutTapping) {
    list->ReloadData();
    // A tap on the second cell.
    Vector2 p{100, 220};
    // The cell tops are at 350, 250 and 150, so y = 220 lies on cell 1.
    EXPECT_TRUE(RecyclingListView::PointerDown(p));
    engine::UIInput::PointerDown(p);
    RecyclingListView::PointerMove(p + Vector2{0, 2});  // below the threshold
    RecyclingListView::PointerUp(p);
    engine::UIInput::PointerUp(p);
    EXPECT_EQ(tapped, (std::vector<std::string>{"cell 1"}));
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);

    // The same press moved up by 120 pixels: the content follows the finger and nothing is tapped.
    RecyclingListView::PointerDown(p);
    engine::UIInput::PointerDown(p);
    for (int i = 1; i <= 6; ++i) {
        StepFrame();
        RecyclingListView::PointerMove(p + Vector2{0, 20.0f * static_cast<float>(i)});
    }
    EXPECT_TRUE(list->IsDragging());
    // The full 120 pixels count, including the part moved before the drag threshold was passed.
    EXPECT_NEAR(list->ScrollOffset(), 120, 0.01);
    for (int i = 0; i < 10; ++i) {  // held still before lifting: no throw
        StepFrame();
        RecyclingListView::PointerMove(p + Vector2{0, 120});
    }
    RecyclingListView::PointerUp(p + Vector2{0, 120});
    engine::UIInput::PointerUp(p + Vector2{0, 120});
    // The content moved along, so the finger lifts over cell 1 again (350 - 340 + 120 = 130).
    // Without the drag this release would be a second tap.
    EXPECT_EQ(tapped.size(), 1u);
    EXPECT_FALSE(list->IsDragging());
    StepFrames(30);
    EXPECT_NEAR(list->ScrollOffset(), 120, 0.01);
}

TEST_F(RecyclingListViewTest, AFlingCoastsSlowsDownAndStopsInsideTheRange) {
    list->ReloadData();
    Vector2 p{100, 100};
    RecyclingListView::PointerDown(p);
    // One move per frame matters, since the speed comes from distance over time: 15 pixels at 60
    // frames a second is 900 a second.
    for (int i = 1; i <= 5; ++i) {
        StepFrame();
        RecyclingListView::PointerMove(p + Vector2{0, 15.0f * static_cast<float>(i)});
    }
    RecyclingListView::PointerUp(p + Vector2{0, 75});
    float released = list->ScrollOffset();
    float speed = list->Velocity();
    EXPECT_GT(speed, 500) << "15 pixels a frame at 60 frames a second";
    StepFrame();
    float afterOne = list->ScrollOffset();
    EXPECT_GT(afterOne, released);
    StepFrames(10);
    EXPECT_LT(list->Velocity(), speed);
    EXPECT_GT(list->ScrollOffset(), afterOne);
    StepFrames(240);
    // Exactly zero, not just small: after about four seconds the coasting must have ended.
    EXPECT_EQ(list->Velocity(), 0);
    EXPECT_GE(list->ScrollOffset(), 0);
    EXPECT_LE(list->ScrollOffset(), list->MaxScrollOffset());
    EXPECT_FALSE(list->VisibleIndices().empty());
}

TEST_F(RecyclingListViewTest, DraggingPastTheTopStretchesAndSpringsBack) {
    list->ReloadData();
    Vector2 p{100, 300};
    RecyclingListView::PointerDown(p);
    for (int i = 1; i <= 6; ++i) {
        StepFrame();
        RecyclingListView::PointerMove(p - Vector2{0, 15.0f * static_cast<float>(i)});
    }
    // 90 pixels down past the top, followed at a third (the first threshold's worth included).
    EXPECT_NEAR(list->ScrollOffset(), -30, 0.01);
    // The view spans -30 to 270, so there is a gap above cell 0 and cell 3 stays out of sight.
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{0, 1, 2}));
    RecyclingListView::PointerUp(p - Vector2{0, 90});
    StepFrames(60);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);
    EXPECT_EQ(list->Velocity(), 0);
}

TEST_F(RecyclingListViewTest, DestroyedCellsAreForgottenAndRebuilt) {
    list->ReloadData();
    // The cell is destroyed without telling the list, which must notice that its pointer is dead
    // before using it again.
    SceneObject::Destroy(&list->VisibleCell(1)->Object());
    // One unit down shows 1 to 301, which brings in cell 3 and makes the list refill index 1 as
    // well.
    list->SetScrollOffset(1);
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{0, 1, 2, 3}))
        << "a new cell takes the lost one's place";
    list->ReloadData();
    EXPECT_EQ(list->VisibleIndices(), (std::vector<int>{0, 1, 2}));
    StepFrame();
}

}  // namespace
