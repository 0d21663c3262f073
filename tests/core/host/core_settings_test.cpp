/*
 * Checks how the core settings record is read from JSON, first through the registry alone and then
 * through a booted app that loads the records it lists and binds them for injection.
 */
#include "core/settings/core_settings.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/settings/settings_registry.h"

namespace hosttest {
namespace {

using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Settings;

TEST(CoreSettings, ARecordWithAuthoringFieldsStillReadsWhatTheHostUses) {
    auto record = SettingsRegistry::Read(nlohmann::json::parse(R"({
        "class": "CoreSettings",
        "Enabled": true,
        "AdsSettingsRef": "Settings/Ads",
        "CommonServiceItems": [{"Enabled": true, "Name": "Ads Service", "Define": "VANT_CORE_ADS_ENABLED"}],
        "AutoHide": false,
        "Framerate": 30
    })"),
                                         "test");
    // The "class" field selects the type to build, so the cast shows that the right one was
    // chosen.
    auto* s = dynamic_cast<CoreSettings*>(record.get());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->AutoHide);
    EXPECT_EQ(s->Framerate, 30);
    // Neither key is in the JSON, so these two values are the defaults.
    EXPECT_TRUE(s->AutoStart);
    EXPECT_TRUE(s->AutoLoadFirstScene);
}

class CoreSettingsLoadTest : public HostTest {};

TEST_F(CoreSettingsLoadTest, AllSettingsListKeepsMissingRecordsAsNone) {
    WriteAsset("Settings/App.json", R"({"class":"ApplicationSettings","appVersion":"1.2.3"})");
    WriteCoreSettings(
        R"("Framerate":30,"CoreSettingsList":["Settings/Nowhere"],"OtherSettingsList":["Settings/App"])");
    Boot();
    ASSERT_NE(App::GetSettings(), nullptr);
    CoreSettings& s = *App::GetSettings();
    EXPECT_EQ(s.Framerate, 30);
    EXPECT_EQ(Rt().Loop().TargetFrameRate(), 30);
    const auto& all = s.GetAllSettings();
    // The core list comes before the other list, and a record that can't be found keeps its slot
    // as null. Code that walks this list has to check each entry.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], nullptr);
    auto* app = dynamic_cast<ApplicationSettings*>(all[1]);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->appVersion, "1.2.3");
    EXPECT_TRUE(Logs().Contains("Settings record 'Settings/Nowhere' not found"));
    // Records go into the injection map under their own class; the missing one is skipped.
    StepFrame();
    EXPECT_TRUE(App::Initialized());
    // The binding is the same object as the list entry, not a second load.
    EXPECT_EQ(App::GetInjectionBinding(typeid(ApplicationSettings)), app);
}

}  // namespace
}  // namespace hosttest
