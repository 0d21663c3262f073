/*
 * Opens the menu's smaller dialogs one at a time, presses their buttons or shroud, and checks the
 * signals sent, the sounds played, the UI lock and the pages opened. A test starts the services,
 * subscribes a counting handler where a signal matters, shows the dialog and steps frames before
 * and after the taps. Checks made right after a tap cover what must happen at once, and those
 * after more frames cover the closing. Handlers are bound to the fixture, so they are unsubscribed
 * before the test ends.
 */
#include <gtest/gtest.h>

#include "core/ui/ui_signals.h"
#include "engine/app/application.h"
#include "game/game_signals.h"
#include "game/ui/game_ui_templates.h"
#include "game/ui/menu_fixture.h"
#include "game/ui/no_internet_dialog.h"
#include "game/ui/not_enough_stars_dialog.h"
#include "game/ui/privacy_dialog.h"
#include "game/ui/special_images_dialog.h"

namespace {

using namespace menutest;

class SmallDialogsTest : public MenuTest {
  protected:
  public:
    // Prefix of the UI service's log lines; the tests follow the number of blocking operations
    // through the text after it.
    const std::string kUI = "[Vant.Games.Core.Services.UIService] ";
    // These count received signals. gtest builds a new fixture for each test, so they start at
    // zero every time.
    int checks = 0, lobbies = 0, goes = 0;
    void OnCheck(const ForceCheckInternetConnection&) { ++checks; }
    void OnLobby(const LobbyScreenShowRegular&) { ++lobbies; }
    void OnGo(const SpecialLevelsDialogGoButtonClick&) { ++goes; }
    // The UI counts as locked while the locker root has a child; a root that does not exist means
    // unlocked.
    bool Locked() { return Ui().GetLockerRoot() != nullptr && Ui().GetLockerRoot()->ChildCount() > 0; }
};

TEST_F(SmallDialogsTest, NoInternetRetryLocksTheUIUntilTheDialogHasClosedAndStartsOneOperation) {
    Start();
    Broker().Subscribe<ForceCheckInternetConnection>(
        Action<ForceCheckInternetConnection>::Bind<&SmallDialogsTest::OnCheck>(this));
    auto* d = Show<NoInternetDialog>("NoInternetDialog");
    StepFrames(30);
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/RetryButtonContainer/RetryButton"));
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(Logs().Contains(kUI + "Added operation. Description: UNKNOWN. Blocking operations count: 1"));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap:ui:random"}));
    // The first tap has already started the operation and sent the check. This one must do
    // neither, or the count would reach 2 and the single removal at closing would leave the UI
    // locked.
    d->OnCloseClick();  // a second tap while it closes
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(
        Logs().Contains(kUI + "Added operation. Description: UNKNOWN. Blocking operations count: 2"));
    StepFrames(30);
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("NoInternetDialog"), nullptr);
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(
        Logs().Contains(kUI + "Removed operation. Description: UNKNOWN. Blocking operations count: 0"));

    // Closed through its shroud: only the end, which leaves a zero count at zero.
    d = Show<NoInternetDialog>("NoInternetDialog");
    StepFrames(30);
    // Retry was not pressed this time, so no operation was added, yet closing still ends one.
    d->OnShroudClicked();
    StepFrames(30);
    EXPECT_FALSE(Locked());
    Broker().Unsubscribe<ForceCheckInternetConnection>(
        Action<ForceCheckInternetConnection>::Bind<&SmallDialogsTest::OnCheck>(this));
}

TEST_F(SmallDialogsTest, NotEnoughStarsOffersTheConfiguredStarsAndItsButtonsDoTheirOneThing) {
    Start();
    Broker().Subscribe<LobbyScreenShowRegular>(
        Action<LobbyScreenShowRegular>::Bind<&SmallDialogsTest::OnLobby>(this));
    auto* d = Show<NotEnoughStarsDialog>("NotEnoughStarsDialog");
    EXPECT_EQ(d->getButtonText->GetText(), "Get 40");
    StepFrames(30);
    // The get button plays its sound but sends no lobby signal and leaves the dialog open, which
    // is why the close button can be tapped right after it.
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/GetButtonContainer/GetButton"));
    EXPECT_EQ(lobbies, 0);
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/CloseButton"));
    EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap:ui:random", "tap:random"}));
    StepFrames(30);

    // Shown anew because the close button ended the first one; the lobby count is still 0, so the
    // 1 below comes from the play button alone.
    d = Show<NotEnoughStarsDialog>("NotEnoughStarsDialog");
    StepFrames(30);
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/PlayButtonContainer/PlayButton"));
    EXPECT_EQ(lobbies, 1);
    StepFrames(30);
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("NotEnoughStarsDialog"), nullptr);
    Broker().Unsubscribe<LobbyScreenShowRegular>(
        Action<LobbyScreenShowRegular>::Bind<&SmallDialogsTest::OnLobby>(this));
}

TEST_F(SmallDialogsTest, SpecialImagesGoCloseAndShroudAllSendGoAndCloseAtOnce) {
    Start();
    Broker().Subscribe<SpecialLevelsDialogGoButtonClick>(
        Action<SpecialLevelsDialogGoButtonClick>::Bind<&SmallDialogsTest::OnGo>(this));
    // Way 0 is the go button, 1 the close button and 2 the shroud. Each pass shows a new dialog
    // and must raise the running count by exactly one.
    for (int way = 0; way < 3; ++way) {
        auto* d = Show<SpecialImagesDialog>("SpecialImagesDialog");
        StepFrames(30);
        if (way == 0) {
            ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/GoButtonContainer/GoButton"));
        } else if (way == 1) {
            ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/CloseButton"));
        } else {
            d->OnShroudClicked();
        }
        // No frames are stepped between the press and these checks, so a signal or a closing put
        // off to a later frame would fail here.
        EXPECT_EQ(goes, way + 1);
        EXPECT_EQ(Ui().GetOpenedDialogByViewName("SpecialImagesDialog"), nullptr) << "closed instantly";
        StepFrames(30);
    }
    EXPECT_EQ(Audio().played.size(), 3u);
    Broker().Unsubscribe<SpecialLevelsDialogGoButtonClick>(
        Action<SpecialLevelsDialogGoButtonClick>::Bind<&SmallDialogsTest::OnGo>(this));
}

TEST_F(SmallDialogsTest, TheConsentsLinksOpenTheSettingsDialogsPagesFromTheConfiguration) {
    GameUITemplates::Register(Rt().GetTemplates());
    Start();
    // The view name differs from the class name here: the view GDPRDialog carries a PrivacyDialog.
    auto* d = Show<PrivacyDialog>("GDPRDialog", {}, ViewCreationOptions::NoShroud);
    ASSERT_NE(d, nullptr);
    StepFrames(30);
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/PrivacyButton"));
    // Settings/LinksSettings' pages, the ones the settings dialog opens.
    EXPECT_EQ(engine::Application::LastOpenedURL(),
              "https://vantgames.com/privacy/peekaboo-cats/privacy-policy");
    // The privacy link left the dialog open, so the second link can be tapped on the same one; its
    // page replaces the first as the last opened URL.
    ASSERT_TRUE(TapNode(ObjectOf(d), "Panel/TermsButton"));
    EXPECT_EQ(engine::Application::LastOpenedURL(),
              "https://vantgames.com/privacy/peekaboo-cats/terms-of-use");
}

}  // namespace
