/*
 * Checks what the finish dialog says after a level is completed, using the fixture's game data
 * service and a catalogue of three levels. Each case stores a completion first, then shows the
 * dialog, lets one frame pass and compares its texts. The cases run against one store, so a
 * completion made in one case still counts in those after it.
 */
#include "game/ui/finish_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "game/ui/game_ui_templates.h"
#include "game/ui/menu_fixture.h"

namespace {

using namespace menutest;

// The ads service is added in the constructor because extra services must be listed before Start
// boots the host.
class FinishDialogTest : public MenuTest {
  protected:
    FinishDialogTest() { extraServices.push_back(ServiceRegistration::Of<RefusingAds>("RefusingAds")); }
    // Plays the level through as the game does: every item found, then the completion stored.
    void Complete(std::int32_t levelNumber, std::int32_t levelId) {
        auto& data = Get<IGamePlayDataService>();
        data.SetLevelNumber(levelNumber);
        data.SetLevelId(levelId);
        data.LoadCurrentLevelProgress();
        // Items are numbered from 1, so a level of five items records finds 1 to 5.
        for (std::int32_t item = 1; item <= data.CurrentLevelProgress().itemsCount; ++item) {
            static_cast<void>(data.RecordFind(item));
        }
        ASSERT_TRUE(data.CompleteCurrentLevel(1));
    }
    // A missing item or text component gives "(none)", so the comparison fails with a readable
    // value instead of dereferencing null.
    static std::string TextOf(const engine::Weak<Vant::Games::Core::Services::LocalizedItem>& item) {
        auto* text = item.Get() != nullptr ? item->GetComponent<engine::Text>() : nullptr;
        return text != nullptr ? text->GetText() : "(none)";
    }
};

// The dialog names the level just completed (not the one the game goes on to, which need not be the next
// number), and the completion that leaves no level unfinished says every picture is done and that the go
// button starts again.
TEST_F(FinishDialogTest, NamesTheCompletedLevelAndSaysSoWhenEveryPictureIsDone) {
    WriteLevels(3);
    GameUITemplates::Register(Rt().GetTemplates());
    Start();
    struct Case {
        const char* what;
        std::int32_t levelNumber, levelId;
        const char* caption;
        const char* title;
        const char* message;
        const char* go;
        bool finished;
    };
    // The order matters: levels 1 and 3 leave only 2 unfinished, so completing 2 finishes the
    // catalogue. The last case replays level 1 as number 4, which shows that the caption follows
    // the level number and not the id.
    const Case cases[] = {
        {"a level with others still to do", 1, 1, "Level 1 completed!", "Well done!",
         "You found all the cats!", "Next picture", false},
        {"level 3 played out of order", 3, 3, "Level 3 completed!", "Well done!", "You found all the cats!",
         "Next picture", false},
        {"the last one to do", 2, 2, "Level 2 completed!", "All pictures done!",
         "You found every cat! Start again from the first picture, or pick any in the list.", "Start again",
         true},
        {"played again once all are done", 4, 1, "Level 4 completed!", "Well done!",
         "You found all the cats!", "Next picture", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Complete(c.levelNumber, c.levelId);
        auto* dialog = Show<FinishDialog>("FinishDialog");
        ASSERT_NE(dialog, nullptr);
        StepFrame();
        EXPECT_EQ(dialog->CompletedLevelNumber(), c.levelNumber);
        EXPECT_EQ(dialog->FinishedCatalogue(), c.finished);
        ASSERT_NE(dialog->levelNumberText.Get(), nullptr);
        EXPECT_EQ(dialog->levelNumberText->GetText(), c.caption);
        EXPECT_EQ(TextOf(dialog->titleText), c.title);
        EXPECT_EQ(TextOf(dialog->messageText), c.message);
        EXPECT_EQ(TextOf(dialog->goButtonText), c.go);
        // Each dialog is closed and given a frame before the next case shows its own.
        dialog->CloseDialog(true);
        StepFrame();
    }
    EXPECT_EQ(Get<IGamePlayDataService>().LevelNumber(), 5) << "after level 1 of the second round, level 2";
}

}  // namespace
