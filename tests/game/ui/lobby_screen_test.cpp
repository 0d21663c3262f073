/*
 * Drives the lobby's level list through the menu fixture: the rows it builds, the state each level
 * card shows, the taps it answers and the developer commands. Most tests prepare the stored
 * progress first, then open the lobby and read the cards back from the rows in sight. Levels sit
 * two to a row in id order, so row r and place k hold level 2r + k + 1, and one more row announces
 * coming pictures. Rows out of sight have no cell to read, so a test scrolls before it looks at
 * them.
 */
#include "game/ui/lobby_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/ui_input.h"
#include "game/game_signals.h"
#include "game/ui/level_list_item_row.h"
#include "game/ui/menu_fixture.h"

namespace {

using namespace menutest;

// Opens the lobby and reaches its cards by row and place, and records the signals that the lobby
// sends.
class LobbyScreenTest : public MenuTest {
  protected:
    LobbyScreen* Open() {
        auto* lobby = Show<LobbyScreen>("LobbyScreen", {}, ViewCreationOptions::DisplayWithoutAnimation);
        // A function that returns a value cannot use the ASSERT macros, so a missing lobby is
        // reported here and the null is passed on to the caller.
        EXPECT_NE(lobby, nullptr);
        return lobby;
    }
    static engine::RecyclingListView& List(LobbyScreen* lobby) { return *lobby->levelListView.Get(); }
    // Returns null for a row that is scrolled out of sight, since only visible rows have a cell.
    static LevelListItemRow* Row(LobbyScreen* lobby, int index) {
        engine::UIRect* cell = List(lobby).VisibleCell(index);
        return cell != nullptr ? cell->Object().GetComponent<LevelListItemRow>() : nullptr;
    }
    // k is the place within the row, 0 for the left card and 1 for the right. It is not range
    // checked, but a row without a cell gives null.
    static LevelListItem* Item(LobbyScreen* lobby, int row, int k) {
        LevelListItemRow* r = Row(lobby, row);
        return r != nullptr ? r->levelListItems[static_cast<std::size_t>(k)].Get() : nullptr;
    }
    static bool Shown(const engine::Weak<engine::SceneObject>& o) { return o.Get() && o->ActiveSelf(); }
    // A record with `found` items found, as the game writes it.
    void Found(int levelId, int found) {
        // Goes through load and save, so fields not set here keep their stored values. The count
        // must fit the record's sequence; 2 writes 1, 2 into its first places and leaves the rest
        // as they were.
        auto& data = Get<IGamePlayDataService>();
        LevelProgressData record = data.LoadLevelProgress(levelId);
        for (int i = 0; i < found; ++i) {
            record.sequence[static_cast<std::size_t>(i)] = i + 1;
        }
        record.founded = found;
        data.SaveLevelProgress(record);
    }

  public:
    // Public because the test bodies are derived classes, and C++ does not let them form a pointer
    // to a protected member through the base class name, as Bind needs.
    std::vector<int> starts;
    std::vector<std::string> settingsReasons;
    void OnStart(const LevelListLevelStart& s) { starts.push_back(s.LevelId); }
    void OnSettings(const OpenSettingsDialog& s) { settingsReasons.push_back(s.Reason); }
};

TEST_F(LobbyScreenTest, SevenLevelsMakeFiveRowsWithTheComingSoonRowLast) {
    Start();
    LobbyScreen* lobby = Open();
    auto& list = List(lobby);
    // Seven levels in pairs fill four rows, the last one half full, and the coming soon row makes
    // five.
    EXPECT_EQ(list.NumberOfCells(), 5);
    EXPECT_EQ(lobby->GetNumberOfCells(list), 5);

    // Rows are 520 high (1040 wide list) in a 1680 high viewport: the first four are in sight.
    EXPECT_EQ(list.VisibleIndices(), (std::vector<int>{0, 1, 2, 3}));
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 2; ++k) {
            ASSERT_NE(Item(lobby, row, k), nullptr);
            EXPECT_EQ(Item(lobby, row, k)->Level()->id, row * 2 + k + 1);
            EXPECT_TRUE(Shown(Item(lobby, row, k)->content));
        }
        EXPECT_FALSE(Row(lobby, row)->comingSoonText->Object().ActiveSelf());
    }
    EXPECT_EQ(Item(lobby, 3, 0)->Level()->id, 7);
    EXPECT_FALSE(Shown(Item(lobby, 3, 1)->content)) << "the odd level's neighbour is hidden";
    EXPECT_FALSE(Row(lobby, 3)->comingSoonText->Object().ActiveSelf());

    // Row 4 starts at 4 * 520 = 2080, below the 1680 high viewport, so it has no cell until the
    // list is scrolled.
    list.SetScrollOffset(list.MaxScrollOffset());
    ASSERT_NE(Row(lobby, 4), nullptr);
    EXPECT_TRUE(Row(lobby, 4)->comingSoonText->Object().ActiveSelf());
    EXPECT_EQ(Row(lobby, 4)->comingSoonText->GetText(), "More pictures coming soon");
    EXPECT_FALSE(Shown(Item(lobby, 4, 0)->content));
    EXPECT_FALSE(Shown(Item(lobby, 4, 1)->content));
    // Scrolling to the end must not build more cells than there are rows.
    EXPECT_LE(list.BuiltCellCount(), 5);
}

TEST_F(LobbyScreenTest, APlaceholderOneThousandWideGivesRowsOf500AndSquaresOf450) {
    Start();
    LobbyScreen* lobby = Open();
    engine::UIRect* placeholder = lobby->scrollPlaceholder.Get();
    // The size delta is relative to the 1080 wide parent, so -80 gives a width of 1000. The height
    // is kept.
    placeholder->SetSizeDelta({1000 - 1080, placeholder->SizeDelta().y});
    // The row height and card size follow from the placeholder's width, so the list is reloaded
    // before they are measured. Rows are half as high as the list is wide: 1000 gives 500, as 1040
    // gives 520.
    lobby->Reload();
    EXPECT_FLOAT_EQ(placeholder->Size().x, 1000);
    EXPECT_FLOAT_EQ(lobby->GetCellSize(List(lobby), 0), 500);
    EXPECT_FLOAT_EQ(LevelListItemRow::CellSize, 450);
    engine::Vector2 square = Item(lobby, 0, 0)->contentRect->Size();
    EXPECT_FLOAT_EQ(square.x, 450);
    EXPECT_FLOAT_EQ(square.y, 450);
    EXPECT_FLOAT_EQ(Row(lobby, 1)->Object().GetComponent<engine::UIRect>()->Size().y, 500);
}

TEST_F(LobbyScreenTest, AReusedCellOfACompletedLevelTurnsOpaqueForAnUnfinishedOne) {
    WriteLevels(11);
    Start();
    // Level 1 has all five items and level 2 only two, so the first row holds one done card and
    // one unfinished card.
    Found(1, 5);
    Found(2, 2);

    LobbyScreen* lobby = Open();
    LevelListItem* first = Item(lobby, 0, 0);
    EXPECT_FLOAT_EQ(first->preview->GetColor().a, 0.5f);
    EXPECT_TRUE(Shown(first->doneMark)) << "complete is marked by more than the dimming";
    EXPECT_EQ(first->progressText->GetText(), "5 / 5");
    EXPECT_FLOAT_EQ(Item(lobby, 0, 1)->preview->GetColor().a, 1);
    EXPECT_FALSE(Shown(Item(lobby, 0, 1)->doneMark));
    EXPECT_EQ(Item(lobby, 0, 1)->progressText->GetText(), "2 / 5");
    EXPECT_EQ(first->levelLabelText->GetText(), "Level 1");

    // Two rows down, the first row's view comes back as row 4, for levels 9 and 10.
    engine::UIRect* firstRow = List(lobby).VisibleCell(0);
    // An offset of 1040 puts rows 0 and 1 above the viewport and brings row 4, which starts at
    // 2080, into sight.
    List(lobby).SetScrollOffset(520 * 2);
    ASSERT_EQ(List(lobby).VisibleCell(0), nullptr);
    ASSERT_EQ(List(lobby).VisibleCell(4), firstRow);
    LevelListItem* ninth = Item(lobby, 4, 0);
    // The same card object now shows level 9, so any dimming or done mark not reset on binding
    // would still be there from level 1.
    EXPECT_EQ(ninth, first);
    EXPECT_EQ(ninth->Level()->id, 9);
    EXPECT_FLOAT_EQ(ninth->preview->GetColor().a, 1);
    EXPECT_FALSE(Shown(ninth->doneMark));
    EXPECT_EQ(ninth->progressText->GetText(), "0 / 5");
}

TEST_F(LobbyScreenTest, ALevelCompletedStaysShownDoneThoughCompletionClearsItsRecord) {
    Start();
    auto& data = Get<IGamePlayDataService>();
    data.SetLevelId(1);
    data.LoadCurrentLevelProgress();
    // Found writes the stored record, so the current progress is loaded again afterwards for the
    // completion to see all five finds.
    Found(1, 5);
    data.LoadCurrentLevelProgress();
    ASSERT_TRUE(data.CompleteCurrentLevel(1));
    ASSERT_EQ(data.LoadLevelProgress(1).founded, 0) << "completion starts the level's record afresh";

    // The record alone would read 0 / 5 or 2 / 5 here, yet the card must stay done and show 5 / 5.
    struct Case {
        const char* what;
        int foundAgain;
    } cases[] = {{"just completed", 0}, {"being played again", 2}};
    for (const auto& c : cases) {
        Found(1, c.foundAgain);
        LobbyScreen* lobby = Open();
        LevelListItem* first = Item(lobby, 0, 0);
        EXPECT_TRUE(first->Completed()) << c.what;
        EXPECT_TRUE(Shown(first->doneMark)) << c.what;
        EXPECT_EQ(first->progressText->GetText(), "5 / 5") << c.what;
        EXPECT_FLOAT_EQ(first->preview->GetColor().a, 0.5f) << c.what;
        EXPECT_FALSE(Item(lobby, 0, 1)->Completed()) << "only the level completed";
        EXPECT_FALSE(Shown(Item(lobby, 0, 1)->doneMark));
        lobby->CloseDialog(true);
        StepFrame();
    }
}

TEST_F(LobbyScreenTest, ALevelTapAsksForThatLevelAndTheSettingsButtonForTheSettings) {
    Start();
    // The handlers are bound to this fixture object, so they are unsubscribed at the end of the
    // test, before the object goes away.
    Broker().Subscribe<LevelListLevelStart>(
        Action<LevelListLevelStart>::Bind<&LobbyScreenTest::OnStart>(this));
    Broker().Subscribe<OpenSettingsDialog>(
        Action<OpenSettingsDialog>::Bind<&LobbyScreenTest::OnSettings>(this));
    LobbyScreen* lobby = Open();
    EXPECT_EQ(Get<IGamePlayDataService>().OpenTabReason(), "tap_pop_up");
    auto& root = ObjectOf(lobby);
    StepFrame();

    // Row 1, place 0 holds level 1 * 2 + 0 + 1 = 3, the id expected in the start signal.
    engine::SceneObject& thirdCard = Item(lobby, 1, 0)->contentRect->Object();
    engine::Rect r = thirdCard.GetComponent<engine::UIRect>()->ScreenRect();
    EXPECT_TRUE(engine::UIInput::Tap({r.x + r.width / 2, r.y + r.height / 2}));
    EXPECT_EQ(starts, (std::vector<int>{3}));
    EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap:ui:random"}));

    EXPECT_TRUE(TapNode(root, "Header/SettingsButton"));
    EXPECT_EQ(settingsReasons, (std::vector<std::string>{"MainMenu"}));
    // The count includes the card's tap, so the settings button has added exactly one sound.
    EXPECT_EQ(Audio().played.size(), 2u);
    Broker().Unsubscribe<LevelListLevelStart>(
        Action<LevelListLevelStart>::Bind<&LobbyScreenTest::OnStart>(this));
    Broker().Unsubscribe<OpenSettingsDialog>(
        Action<OpenSettingsDialog>::Bind<&LobbyScreenTest::OnSettings>(this));
}

TEST_F(LobbyScreenTest, DeveloperCommandsMoveTheLevelNumberWithinTheCatalogue) {
    Start();
    Open();
    auto& data = Get<IGamePlayDataService>();
    // Starting one below the last of the seven levels lets the first command reach the cap and the
    // second one push against it.
    data.SetLevelNumber(6);
    Broker().Dispatch(GameScreenCheatAddOneLevel{});
    EXPECT_EQ(data.LevelNumber(), 7);
    Broker().Dispatch(GameScreenCheatAddOneLevel{});
    EXPECT_EQ(data.LevelNumber(), 7) << "capped at the number of levels";

    data.SetLevelNumber(1);
    Broker().Dispatch(GameScreenCheatOpenAllLevels{});
    EXPECT_EQ(data.LevelNumber(), 7);

    Broker().Dispatch(GameScreenCheatCompleteAllLevels{});
    // Level 4 stands for the whole catalogue. Its record is read back from the data service and
    // must be filled as if its items were found in order 1 to 5.
    LevelProgressData four = data.LoadLevelProgress(4);
    EXPECT_EQ(four.founded, 5);
    EXPECT_EQ(four.progress, (std::vector<std::int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(four.sequence, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(four.isPreviewDirty);
}

TEST_F(LobbyScreenTest, AnEmptyCatalogueShowsOnlyTheComingSoonRow) {
    // With no levels there are no level rows, so the one cell left is the coming soon row.
    WriteLevels(0);
    Start();
    LobbyScreen* lobby = Open();
    EXPECT_EQ(List(lobby).NumberOfCells(), 1);
    EXPECT_TRUE(Row(lobby, 0)->comingSoonText->Object().ActiveSelf());
}

// The level the game offers next (the current one while it is unfinished, else the first unfinished after
// it, wrapping round) wears the next mark, and the list opens with it in sight; with every level done,
// nothing is marked and the list opens at its first row.
TEST_F(LobbyScreenTest, TheNextUnfinishedLevelIsMarkedAndScrolledIntoSight) {
    WriteLevels(11);
    Start();
    struct Case {
        const char* what;
        std::vector<int> done;
        int current;
        std::optional<int> next;
    };
    // For levels 1 to 8 done and 3 current, the search passes 4 to 8 and stops at 9. With 10
    // current and 11 done, it runs off the end and comes back to 1.
    const Case cases[] = {
        {"a fresh start: the first level", {}, 1, 1},
        {"the current level unfinished", {1, 2}, 4, 4},
        {"the current level done: the next unfinished after it", {1, 2, 3, 4, 5, 6, 7, 8}, 3, 9},
        {"wrapping round", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10, 1},
        {"every level done", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 5, std::nullopt},
    };
    auto& data = Get<IGamePlayDataService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every record is set again for each case, because the cases share one store and levels
        // done in an earlier case would otherwise stay done.
        for (int id = 1; id <= 11; ++id) {
            if (std::find(c.done.begin(), c.done.end(), id) != c.done.end()) {
                Found(id, 5);
            } else {
                data.ResetLevelProgress(id);
            }
        }
        // The current level is where the search for the next one starts, so it is set before the
        // lobby opens.
        data.SetLevelId(c.current);
        LobbyScreen* lobby = Open();
        EXPECT_EQ(lobby->NextLevelId(), c.next);
        // Integer division turns an id into its row: 4 gives 3 / 2 = 1 and 9 gives 8 / 2 = 4. With
        // no next level, row 0 is expected.
        const int nextRow = c.next ? (*c.next - 1) / 2 : 0;
        engine::RecyclingListView& list = List(lobby);
        // Rows 0 and 1 end at 1040, well within the viewport, so the list must stay at the top.
        // The only other row used by the cases is 4, which needs scrolling.
        if (nextRow > 1) {
            EXPECT_GT(list.ScrollOffset(), 0) << "scrolled towards it";
        } else {
            EXPECT_EQ(list.ScrollOffset(), 0) << "in sight from the first row";
        }
        int marked = 0;
        for (int row : list.VisibleIndices()) {
            for (int k = 0; k < 2; ++k) {
                LevelListItem* item = Item(lobby, row, k);
                // The visible rows can include places without a level, which have no id to
                // compare.
                if (item == nullptr || item->Level() == nullptr) {
                    continue;
                }
                const bool isNext = c.next && item->Level()->id == *c.next;
                EXPECT_EQ(Shown(item->nextMark), isNext) << "level " << item->Level()->id;
                EXPECT_EQ(item->IsNext(), isNext) << "level " << item->Level()->id;
                EXPECT_FALSE(Shown(item->nextMark) && Shown(item->doneMark)) << "never both marks";
                marked += isNext ? 1 : 0;
            }
        }
        // Only visible rows were counted, so a total of 1 proves that the next level's card is in
        // sight as well as marked.
        EXPECT_EQ(marked, c.next ? 1 : 0) << "the next level's row is in sight";
        lobby->CloseDialog(true);
        StepFrame();
    }
}

}  // namespace
