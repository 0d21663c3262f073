/*
 * Checks the settings dialog from both sides: stored options set the switches when it opens, and a
 * tapped switch changes its option, plays a sound and sends an event. Opening must cause none of
 * these effects, because setting a switch to its stored value is not a user's choice. Most options
 * live in the game options service, while the found-marks option is read and written through the
 * player prefs. The recorded sounds and events pile up, so tests clear them before the step they
 * want to look at.
 */
#include "game/ui/settings_dialog.h"

#include <gtest/gtest.h>

#include "core/services/contracts/i_game_options_data_service.h"
#include "core/storage/i_player_prefs_service.h"
#include "engine/app/application.h"
#include "engine/ui/toggle.h"
#include "game/ui/found_marks_option.h"
#include "game/ui/menu_fixture.h"
#include "game/ui/rate_us_dialog.h"

namespace {

using namespace menutest;

class SettingsDialogTest : public MenuTest {
  protected:
    SettingsDialog* Open() {
        auto* d = Show<SettingsDialog>("SettingsDialog");
        EXPECT_NE(d, nullptr);
        StepFrames(30);  // opened
        return d;
    }
    IGameOptionsDataService& Options() { return Get<IGameOptionsDataService>(); }
    bool Tap(SettingsDialog* d, const std::string& path) { return TapNode(ObjectOf(d), path); }
};

TEST_F(SettingsDialogTest, OpeningSendsNothingStoresNothingAndShowsTheStoredOptions) {
    Start();
    // Three options are moved away from their defaults, so a dialog that ignored the store would
    // show the wrong switches. Sound and vibration keep their default, which is on.
    Options().SetMusic(false);
    Options().SetDarkMode(true);
    auto& prefs = Get<IPlayerPrefsService>();
    FoundMarksOption::Set(prefs, false);
    // Taken after the changes above and compared as raw text, so any write while opening that
    // alters the record is noticed.
    std::string stored = prefs.GetString("game_options", "");
    // Removes sounds from the set-up, leaving only what opening might play.
    Audio().played.clear();

    SettingsDialog* d = Open();
    EXPECT_TRUE(d->IsInited());
    EXPECT_TRUE(Analytics().events.empty());
    EXPECT_TRUE(Audio().played.empty());
    EXPECT_EQ(prefs.GetString("game_options", ""), stored);
    EXPECT_TRUE(d->soundToggle->IsOn());
    EXPECT_FALSE(d->musicToggle->IsOn());
    EXPECT_TRUE(d->vibrationToggle->IsOn());
    EXPECT_TRUE(d->darkModeToggle->IsOn());
    EXPECT_FALSE(d->foundMarksToggle->IsOn());
}

TEST_F(SettingsDialogTest, EverySwitchTakesEffectStoresItsOptionAndReportsItsAction) {
    Start();
    SettingsDialog* d = Open();
    struct Case {
        const char* row;
        const char* action;
        // Written so that it is true before the tap and false after it, which lets one check serve
        // all the rows.
        std::function<bool()> option;
    };
    auto& prefs = Get<IPlayerPrefsService>();
    const std::vector<Case> cases = {
        {"Panel/SoundRow", "sound_off", [this] { return Options().Sound(); }},
        {"Panel/MusicRow", "music_off", [this] { return Options().Music(); }},
        {"Panel/VibrationRow", "vibration_off", [this] { return Options().Vibration(); }},
        {"Panel/DarkModeRow", "dark_mode_on", [this] { return !Options().DarkMode(); }},
        {"Panel/FoundMarksRow", "found_marks_off", [&prefs] { return FoundMarksOption::Get(prefs); }},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so exactly one event and one sound can be expected from each tap.
        Analytics().events.clear();
        Audio().played.clear();
        ASSERT_TRUE(Tap(d, c.row)) << c.row;
        EXPECT_FALSE(c.option()) << c.row;
        // An ASSERT, because the lines below read events[0] and need it to exist.
        ASSERT_EQ(Analytics().Lines(),
                  (std::vector<std::string>{std::string("settings action=") + c.action}));
        // The text lines leave out the send type and the instant flag, so both are read from the
        // event.
        EXPECT_EQ(Analytics().events[0].type, AnalyticSendType::AppMetrica);
        EXPECT_FALSE(Analytics().events[0].instant);
        EXPECT_EQ(Audio().played, (std::vector<std::string>{"tap_switcher:ui:random"})) << c.row;
    }
}

TEST_F(SettingsDialogTest, VibrationOffPlaysAndReportsBeforeTheOptionIsStored) {
    Start();
    SettingsDialog* d = Open();
    std::vector<std::string> order;
    auto& options = Options();
    // Writes down how many sounds and events exist at the moment the option changes. One of each
    // means that both came before the change; 0 would mean that they came after it.
    auto record = [&order, this](bool) {
        order.push_back("stored after " + std::to_string(Audio().played.size()) + " sounds and " +
                        std::to_string(Analytics().events.size()) + " events");
    };
    // Kept in a variable because the same handler is needed again to unsubscribe. It refers to
    // `order`, a local, so it must be removed before the test returns.
    engine::Event<bool>::Handler handler(record);
    options.OnVibrationChanged().Subscribe(handler);
    d->vibrationToggle->SetIsOn(false);
    EXPECT_EQ(order, (std::vector<std::string>{"stored after 1 sounds and 1 events"}));
    options.OnVibrationChanged().Unsubscribe(handler);
}

TEST_F(SettingsDialogTest, RateUsOpensAboveWithItsOwnShroudAndBackCloses) {
    Start();
    SettingsDialog* d = Open();
    ASSERT_TRUE(Tap(d, "Panel/RateUsButtonContainer/RateUsButton"));
    auto* rate = dynamic_cast<RateUsDialog*>(Ui().GetLastDialog());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->Reason(), "settings");
    // The settings dialog stays open underneath, and closing the upper one returns to it.
    EXPECT_NE(Ui().GetOpenedDialogByViewName("SettingsDialog"), nullptr);
    EXPECT_NE(Ui().GetDialogsRoot()->Find("Shroud_RateUsDialog_id:1"), nullptr);
    // Only the first line is compared, since the rate-us dialog adds its own event when it is
    // shown.
    EXPECT_EQ(Analytics().Lines()[0], "settings action=rate_us");

    // The dialog above has to go first, because the taps use the real hit test and it would lie
    // over the close button.
    rate->CloseDialog(true);
    StepFrames(30);
    // Closing the rate-us dialog sends an event of its own, which must not mix with the one from
    // the close button.
    Analytics().events.clear();
    ASSERT_TRUE(Tap(d, "Panel/CloseButton"));
    EXPECT_EQ(Analytics().Lines(), (std::vector<std::string>{"settings action=close"}));
    // The dialog is looked up only after half a second, which leaves time for its closing.
    StepFrames(30);
    EXPECT_EQ(Ui().GetOpenedDialogByViewName("SettingsDialog"), nullptr);
}

TEST_F(SettingsDialogTest, LinksOpenOnlyTheConfiguredPages) {
    Start();
    SettingsDialog* d = Open();
    ASSERT_TRUE(Tap(d, "Panel/PolicyButton"));
    EXPECT_EQ(engine::Application::LastOpenedURL(),
              "https://vantgames.com/privacy/peekaboo-cats/privacy-policy");
    ASSERT_TRUE(Tap(d, "Panel/TermsButton"));
    EXPECT_EQ(engine::Application::LastOpenedURL(),
              "https://vantgames.com/privacy/peekaboo-cats/terms-of-use");
    // This button only reports its action; the check at the end still finds the terms page as the
    // last one opened.
    ASSERT_TRUE(Tap(d, "Panel/ConnectButtonContainer/ConnectButton"));
    EXPECT_EQ(Analytics().Lines(),
              (std::vector<std::string>{"settings action=policy", "settings action=terms",
                                        "settings action=connect_to_gp"}));
    // A page outside the configured ones is refused with false, and the last opened page stays as
    // it was.
    EXPECT_FALSE(LinksSettings::OpenPage("file:///etc/passwd", "test"));
    EXPECT_FALSE(LinksSettings::OpenPage("", "test"));
    EXPECT_EQ(engine::Application::LastOpenedURL(),
              "https://vantgames.com/privacy/peekaboo-cats/terms-of-use");
}

}  // namespace
