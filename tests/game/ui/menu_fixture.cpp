/*
 * Prepares a host for the menu tests in two stages. The constructor sets the process-wide engine
 * state, writes the settings files into the test's asset folder and lists the services. Start then
 * adds the test's own services, boots the host and creates the UI roots. What a test wants to
 * change, such as the level count or `extraServices`, therefore has to be changed between the two.
 * The destructor puts the process-wide state back so that the next test begins from the defaults.
 */
#include "game/ui/menu_fixture.h"

#include "core/services/delayed_calls/delayed_call_service.h"
#include "core/services/game_options/game_options_data_service.h"
#include "core/services/internet_status/internet_status_service.h"
#include "core/services/locale/locale_service.h"
#include "core/services/rate_us/rate_us_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "engine/app/application.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/player_store.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "game/game_play_data_service.h"
#include "game/ui/menu_templates.h"

namespace menutest {

namespace {
// Reads a file from the source tree rather than the test's folder. A file that cannot be opened
// gives empty text, not an error.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps the internet status offline without touching the network, so tests do not depend on the
// machine's connection.
class NeverAnswers final : public IConnectionProbe {
  public:
    bool HasAnswered() override { return false; }
};
}  // namespace

// Flattens events into text that tests can compare in one go: an event "settings" with action
// "close" becomes "settings action=close". Parameters follow the map's own order, and the
// `instant` flag and send type are left out, so a test checks those on the event itself.
std::vector<std::string> RecordingAnalyticService::Lines() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
        std::string line = e.name;
        for (const auto& [key, value] : e.params) {
            line += " " + key + "=" + ParameterMap::ToText(value);
        }
        out.push_back(line);
    }
    return out;
}

MenuTest::MenuTest() {
    // Comes before the overrides below, because a reset after them would undo them.
    engine::Application::ResetToDefaults();
    engine::Application::SetLanguageOverride("English");
    // Tests read LastOpenedURL to see which page was asked for, with no browser started.
    engine::Application::SetURLLaunchEnabled(false);
    // Each test gets a store over its own data folder, so options and progress do not carry over.
    engine::PlayerStore::Install(std::make_unique<engine::KeyValueStore>(DataDir()));
    InternetStatusService::SetProbeFactory(
        [](const std::string&, float) -> std::unique_ptr<IConnectionProbe> {
            return std::make_unique<NeverAnswers>();
        });
    RegisterUITemplates(Rt().GetTemplates());
    RegisterMenuTemplates(Rt().GetTemplates());

    // The shipped settings are copied, so these tests also notice when a real settings file
    // changes.
    for (const char* record : {"GameOptionsDataSettings", "LocaleSettings", "InternetStatusSettings",
                               "RateUsSettings", "UISystemSettings", "LinksSettings"}) {
        WriteAsset(std::string("Settings/") + record + ".json",
                   ReadSource(std::string("assets/Settings/") + record + ".json"));
    }
    WriteAsset("Localization/text_EN.json", ReadSource("assets/Localization/text_EN.json"));
    // The default catalogue; the rows and level numbers expected in the lobby tests rest on this
    // count.
    WriteLevels(7);
    WriteCoreSettings(
        R"("CoreSettingsList":["Settings/UISystemSettings","Settings/GameOptionsDataSettings",)"
        R"("Settings/LocaleSettings","Settings/InternetStatusSettings","Settings/RateUsSettings"],)"
        R"("OtherSettingsList":["Settings/GamePlaySettings","Settings/LinksSettings"])");
    // Only kept here and handed to the App in Start, so a derived constructor can still add
    // services.
    _registry = {
        ServiceRegistration::Of<GamePlayDataService>("GamePlayDataService"),
        ServiceRegistration::Of<UIService>("UIService"),
        ServiceRegistration::Of<RecordingAnalyticService>("RecordingAnalyticService"),
        ServiceRegistration::Of<uitest::RecordingAudioService>("RecordingAudioService"),
        ServiceRegistration::Of<GameOptionsDataService>("GameOptionsDataService"),
        ServiceRegistration::Of<LocaleService>("LocaleService"),
        ServiceRegistration::Of<InternetStatusService>("InternetStatusService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
        ServiceRegistration::Of<RateUsService>("RateUsService"),
        ServiceRegistration::Of<DelayedCallService>("DelayedCallService"),
    };
}

MenuTest::~MenuTest() {
    // The probe factory and the store are process-wide and would otherwise outlive this test.
    InternetStatusService::SetProbeFactory({});
    engine::PlayerStore::Install(nullptr);
    engine::Application::ResetToDefaults();
}

void MenuTest::WriteLevels(int count) {
    std::string levels;
    // Ids start at 1 and a comma goes before each entry but the first. A count of 0 leaves the
    // list empty, which is still valid JSON.
    for (int i = 1; i <= count; ++i) {
        // Appended piece by piece: GCC 12's optimiser warns (-Wrestrict, falsely) on the chained form.
        levels.append(i > 1 ? "," : "").append(R"({"class":"LevelConfig","id":)").append(std::to_string(i));
        levels.append(R"(,"name":"level)").append(std::to_string(i));
        levels.append(R"(","itemsCount":5,"preview":"Levels/none"})");
    }
    WriteAsset("Settings/GamePlaySettings.json",
               R"({"class":"GamePlaySettings","coinsFromAds":40,"levelsAll":[)" + levels + "]}");
}

void MenuTest::Start() {
    // The additions go into a copy, so `_registry` keeps just the fixture's own services.
    auto registry = _registry;
    registry.insert(registry.end(), extraServices.begin(), extraServices.end());
    App::SetServiceRegistry(registry);
    Boot();
    StepFrame();
    // Stops here with a clear message, since a half-started host would make later checks fail in
    // confusing ways.
    if (!App::Initialized()) {
        throw std::logic_error("the host did not finish its start-up in the first frame");
    }
    // Created after the boot because the UI service has to exist first.
    _roots = &CreateUIRoots(Ui());
    // Drops the start-up messages, so a test sees only the logs it causes itself.
    Logs().Clear();
}

// A wrong path throws, while a tap that hits nothing is reported through the return value, so a
// mistyped name is not taken for a blocked button.
bool MenuTest::TapNode(engine::SceneObject& root, const std::string& path) {
    engine::SceneObject* node = root.Find(path);
    if (node == nullptr) {
        throw std::logic_error("no node " + path);
    }
    // The node must have a UIRect; its screen rectangle gives the centre point that is tapped.
    engine::Rect r = node->GetComponent<engine::UIRect>()->ScreenRect();
    return engine::UIInput::Tap({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace menutest
