/*
 * Checks which dialogs MenuFlow opens and how a picked level maps to a level number. The dialog
 * tests start the services, add a MenuFlow component to the scene, then act from outside through
 * the ads service or the broker and look for the result among the UI service's open dialogs. The
 * level number test needs no scene or services: it calls a static function with settings built by
 * hand.
 */
#include "game/ui/menu_flow.h"

#include <gtest/gtest.h>

#include "core/services/internet_status/internet_status_service.h"
#include "engine/scene/scene_object.h"
#include "game/ui/menu_fixture.h"
#include "game/ui/no_internet_dialog.h"
#include "game/ui/settings_dialog.h"

namespace {

using namespace menutest;

class MenuFlowTest : public MenuTest {
  protected:
    // Done in the constructor so that the list is filled before a test body calls Start().
    MenuFlowTest() { extraServices.push_back(ServiceRegistration::Of<RefusingAds>("RefusingAds")); }
    MenuFlow& Flow() { return engine::SceneObject::Create("Flow").AddComponent<MenuFlow>(); }
};

TEST_F(MenuFlowTest, ARewardedVideoRefusedOfflineBringsUpTheNoInternetDialogOnce) {
    Start();
    Flow();
    auto& ads = Get<IAdsService>();
    ASSERT_FALSE(Get<IInternetStatusService>().IsConnectedToInternet())
        << "the fixture's probe never answers";
    ads.ShowRewarded("hint_in_game", {}, false);
    auto* dialog = dynamic_cast<NoInternetDialog*>(Ui().GetOpenedDialogByViewName("NoInternetDialog"));
    ASSERT_NE(dialog, nullptr);
    ads.ShowRewarded("hint_in_game", {}, false);
    EXPECT_EQ(Ui().GetLastDialog(), dialog) << "a second refusal while it is open adds none";
}

TEST_F(MenuFlowTest, TheLobbysSettingsRequestOpensTheSettingsDialog) {
    Start();
    Flow();
    Broker().Dispatch(OpenSettingsDialog{"MainMenu"});
    EXPECT_NE(dynamic_cast<SettingsDialog*>(Ui().GetOpenedDialogByViewName("SettingsDialog")), nullptr);
    Broker().Dispatch(GameScreenBackToMenu{});  // no game in this scene: nothing to do, nothing breaks
}

TEST(MenuFlowLevelNumber, APickedLevelPlaysInThePlayersCurrentRound) {
    GamePlaySettings settings;
    for (int id = 1; id <= 7; ++id) {
        auto level = std::make_shared<LevelConfig>();
        level->id = id;
        settings.levelsAll.push_back(level);
    }
    struct Case {
        std::int32_t id, current, expected;
    };
    // With seven levels, number 9 is in the second round, so level 7 becomes 7 + 7 = 14; number 15
    // begins the third, so level 2 becomes 14 + 2 = 16. A current number of 0 counts as the first
    // round, and id 99, which is not in the list, gives 0.
    for (const Case& c :
         {Case{3, 1, 3}, Case{1, 5, 1}, Case{7, 9, 14}, Case{2, 15, 16}, Case{5, 0, 5}, Case{99, 4, 0}}) {
        EXPECT_EQ(MenuFlow::LevelNumberFor(c.id, c.current, settings), c.expected)
            << "level " << c.id << " from number " << c.current;
    }
}

}  // namespace
