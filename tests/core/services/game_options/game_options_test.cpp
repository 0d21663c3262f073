/*
 * Checks how the player's option switches are kept as one JSON text under "game_options",
 * announced to subscribers and followed by the dark theme components. Stored text or a settings
 * record goes in before Start(), because the options are loaded, or the defaults saved, while the
 * host comes up. Record() subscribes after Start(), so the list holds only what the test itself
 * causes. The dark theme tests build a view from a template and compare its colour or sprite with
 * the option, also after the view or the service has been destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/game_options/dark_theme_controllers.h"
#include "core/services/services_fixture.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"

namespace servicestest {
namespace {

using Vant::Games::Core::Services::DarkThemeColorController;
using Vant::Games::Core::Services::DarkThemeUISpriteController;
using Vant::Games::Core::Services::GameOptions;
using Vant::Games::Core::Services::GameOptionsDataService;

// Compared as whole text, so field order and the absence of spaces count too, not only the four
// values.
constexpr const char* DEFAULTS = R"({"Sound":true,"Music":true,"Vibration":true,"DarkMode":false})";

class GameOptionsTest : public ServicesTest {
  protected:
    // Looked up anew on each call; Get() throws std::logic_error when the registry has no such
    // service.
    GameOptionsDataService& Options() { return Get<GameOptionsDataService>(); }
    std::string Stored() { return Store().GetString("game_options"); }
    // Every option event, in the order raised: "Sound=1", "DarkMode=0", ...
    void Record() {
        // std::to_string has no bool overload, so the value is promoted to int and prints as "1"
        // or "0".
        Options().OnSoundChanged().Subscribe(
            [this](bool v) { _events.push_back("Sound=" + std::to_string(v)); });
        Options().OnMusicChanged().Subscribe(
            [this](bool v) { _events.push_back("Music=" + std::to_string(v)); });
        Options().OnVibrationChanged().Subscribe(
            [this](bool v) { _events.push_back("Vibration=" + std::to_string(v)); });
        Options().OnDarkModeChanged().Subscribe(
            [this](bool v) { _events.push_back("DarkMode=" + std::to_string(v)); });
    }
    std::vector<std::string> _events;
};

TEST_F(GameOptionsTest, FirstLaunchStoresTheDefaultsInTheirExactForm) {
    ASSERT_FALSE(Store().HasKey("game_options"));
    Start();
    EXPECT_EQ(Stored(), DEFAULTS);
    ReopenStore();  // forced to storage, not only written
    EXPECT_EQ(Stored(), DEFAULTS);
}

TEST_F(GameOptionsTest, DefaultsComeFromTheSettingsRecord) {
    // Two of the four defaults are given. Sound and Vibration still come out true, so a field
    // absent from the record keeps its built-in default, unlike a field absent from the stored
    // text, which reads false.
    WriteRecord("GameOptionsDataSettings", R"("DefaultMusic":false,"DefaultDarkMode":true)");
    Start();
    EXPECT_EQ(Stored(), R"({"Sound":true,"Music":false,"Vibration":true,"DarkMode":true})");
    EXPECT_TRUE(Options().DarkMode());
}

TEST_F(GameOptionsTest, SettingVibrationOffRaisesItsEventAndStoresIt) {
    Start();
    Record();
    Options().SetVibration(false);
    EXPECT_EQ(_events, std::vector<std::string>{"Vibration=0"});
    EXPECT_EQ(Stored(), R"({"Sound":true,"Music":true,"Vibration":false,"DarkMode":false})");
    EXPECT_FALSE(Options().Vibration());
    // The same value again still raises and saves.
    Options().SetVibration(false);
    // Two entries, because the one from the first call is still in the list.
    EXPECT_EQ(_events.size(), 2u);
}

TEST_F(GameOptionsTest, InitializeOptionsRaisesAllFourInOrderAndKeepsTheStoredText) {
    // Sound, Vibration and DarkMode differ from the defaults here, so events that carried default
    // values would fail the comparison.
    ASSERT_TRUE(Store().SetString("game_options",
                                  R"({"Sound":false,"Music":true,"Vibration":false,"DarkMode":true})"));
    Start();
    // Taken after Start(), so the comparison at the end covers InitializeOptions() alone.
    const std::string before = Stored();
    Record();
    Options().InitializeOptions();
    EXPECT_EQ(_events, (std::vector<std::string>{"Sound=0", "Music=1", "Vibration=0", "DarkMode=1"}));
    EXPECT_EQ(Stored(), before);
}

TEST_F(GameOptionsTest, StoredOptionsAreReadAndMissingFieldsReadFalse) {
    // Sound and Vibration default to true yet must read false here: a readable stored text stands
    // as a whole and is not merged with the defaults.
    ASSERT_TRUE(Store().SetString("game_options", R"({"Music":true})"));
    Start();
    EXPECT_FALSE(Options().Sound());
    EXPECT_TRUE(Options().Music());
    EXPECT_FALSE(Options().Vibration());
    EXPECT_FALSE(Options().DarkMode());
    EXPECT_EQ(Stored(), R"({"Music":true})");  // reading writes nothing
}

TEST_F(GameOptionsTest, UnreadableStoredTextIsReplacedByTheDefaultsWithAWarning) {
    // Each text is paired with the exact reason reported: text that does not parse, JSON of the
    // wrong shape, or a field of the wrong type. The number 1 is not accepted for a boolean.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"Sound\":tru", "not valid JSON"},
        {"", "not valid JSON"},
        {"[true,false]", "not a JSON object"},
        {"\"Sound\"", "not a JSON object"},
        {R"({"Sound":"yes","Music":true})", "\"Sound\" is not a boolean"},
        {R"({"DarkMode":1})", "\"DarkMode\" is not a boolean"},
    };
    for (const auto& [text, why] : cases) {
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(GameOptions::FromJson(text, &error)) << text;
        EXPECT_EQ(error, why) << text;
    }
    // One of the texts above now goes through a real start. The reason from FromJson appears in
    // the warning's brackets, and comparing the whole list proves that exactly one warning is
    // logged.
    ASSERT_TRUE(Store().SetString("game_options", "{\"Sound\":tru"));
    Start();
    EXPECT_EQ(Stored(), DEFAULTS);
    EXPECT_TRUE(Options().Sound());
    EXPECT_EQ(
        Logs().Lines(engine::LogLevel::Warning),
        std::vector<std::string>{"[Vant.Games.Core.Services.GameOptionsDataService] Stored \"game_options\" "
                                 "is unreadable (not valid JSON); the default options are used and saved"});
}

TEST_F(GameOptionsTest, DarkThemeComponentsFollowTheOptionFromTheirCreationOn) {
    // Dark mode is already on when the view is created, so no change event will come: the
    // components have to read the option themselves.
    ASSERT_TRUE(
        Store().SetString("game_options", R"({"Sound":true,"Music":true,"Vibration":true,"DarkMode":true})"));
    Start();
    const engine::Color normal{1, 1, 1, 1}, dark{0.1f, 0.1f, 0.2f, 1};
    // Both sprites have equal contents; the checks below compare the pointers, that is, which of
    // the two objects is shown.
    auto normalSprite = std::make_shared<engine::Sprite>(nullptr, engine::Rect{}, engine::Vector2{}, 100.f);
    auto darkSprite = std::make_shared<engine::Sprite>(nullptr, engine::Rect{}, engine::Vector2{}, 100.f);

    Rt().GetTemplates().Register("Themed", [&](engine::SceneObject& root) {
        auto& image = root.AddComponent<engine::Image>();
        // The colours and the graphic are assigned after AddComponent returns, so the theme has to
        // be applied later than that for the first check to find the dark colour.
        auto& tint = root.AddComponent<DarkThemeColorController>();
        tint.normalColor = normal;
        tint.darkColor = dark;
        tint.graphic = &image;
        auto& icon = root.CreateChild("Icon");
        auto& iconImage = icon.AddComponent<engine::Image>();
        auto& skin = icon.AddComponent<DarkThemeUISpriteController>();
        skin.normalSprite = normalSprite;
        skin.darkSprite = darkSprite;
        skin.graphic = &iconImage;
    });
    engine::SceneObject* view = Rt().GetTemplates().Instantiate("Themed");
    auto* image = view->GetComponent<engine::Image>();
    auto* iconImage = view->Children()[0]->GetComponent<engine::Image>();
    EXPECT_EQ(image->GetColor(), dark);
    EXPECT_EQ(iconImage->GetSprite(), darkSprite);

    Options().SetDarkMode(false);
    EXPECT_EQ(image->GetColor(), normal);
    EXPECT_EQ(iconImage->GetSprite(), normalSprite);

    // Compared as a difference, since others may listen as well. The view holds two theme
    // components with one subscription each, and both must be gone as soon as Destroy returns,
    // before a frame runs.
    const std::size_t listeners = Options().OnDarkModeChanged().Count();
    engine::SceneObject::Destroy(view);
    EXPECT_EQ(Options().OnDarkModeChanged().Count(), listeners - 2);
    Options().SetDarkMode(true);  // reaches no destroyed component
    StepFrame();
}

// The host's services die before a view that outlived them (a view kept across the end of the run): the
// view's end reaches into nothing.
TEST_F(GameOptionsTest, ADarkThemeViewDestroyedAfterTheServicesLeavesThemAlone) {
    Start();
    Rt().GetTemplates().Register("Themed", [](engine::SceneObject& root) {
        auto& image = root.AddComponent<engine::Image>();
        auto& tint = root.AddComponent<DarkThemeColorController>();
        tint.graphic = &image;
        // Black differs from the image's initial white, so a theme applied by mistake would show
        // in the colour check.
        tint.darkColor = engine::Color{0, 0, 0, 1};
    });
    engine::SceneObject* view = Rt().GetTemplates().Instantiate("Themed");
    auto* image = view->GetComponent<engine::Image>();
    auto* tint = view->GetComponent<DarkThemeColorController>();
    // Ends the service while the view is still alive. The image and the component were fetched
    // before this, and the view's own destruction below must also cope without the service.
    engine::SceneObject::Destroy(&Options().Object());
    tint->ApplyTheme();  // nothing to read: the colour stays
    EXPECT_EQ(image->GetColor(), engine::Color::White());
    engine::SceneObject::Destroy(view);
    StepFrame();
}

}  // namespace
}  // namespace servicestest
