#include "core/settings/core_settings.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/settings/settings_registry.h"

namespace hosttest {
namespace {

using namespace Vant::Games::Core;
using namespace Vant::Games::Core::Settings;

TEST(CoreSettings, FreshRecordCarriesItsDefaultsAndCatalogue) {
    CoreSettings s;
    EXPECT_TRUE(s.AutoStart);
    EXPECT_TRUE(s.AutoHide);
    EXPECT_TRUE(s.AutoLoadFirstScene);
    EXPECT_FALSE(s.ProfilerEnabled);
    EXPECT_EQ(s.Framerate, 60);
    EXPECT_TRUE(s.gameLoader.empty());
    EXPECT_FALSE(s.Enabled);
    EXPECT_STREQ(CoreSettings::CoreResourcesPath, "Assets/Source/Content");
    EXPECT_EQ(s.CommonServiceItems.size(), 7u);
    EXPECT_EQ(s.DataServiceItems.size(), 2u);
    EXPECT_EQ(s.ToolsServiceItems.size(), 4u);
    EXPECT_EQ(s.FeaturesServiceItems.size(), 4u);
    EXPECT_TRUE(s.ServiceItems.empty());
    EXPECT_EQ(s.FeaturesServiceItems[1].Name, "Ads Service");
    EXPECT_EQ(s.FeaturesServiceItems[1].Define, "VANT_CORE_ADS_ENABLED");
    EXPECT_EQ(s.FeaturesServiceItems[1].Settings, "AdsSettings");
    for (const auto& group :
         {s.CommonServiceItems, s.DataServiceItems, s.ToolsServiceItems, s.FeaturesServiceItems}) {
        for (const auto& item : group) {
            EXPECT_FALSE(item.Enabled) << item.Name;
        }
    }
    EXPECT_EQ(ApplicationSettings().appVersion, "0.0.0");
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
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], nullptr);
    auto* app = dynamic_cast<ApplicationSettings*>(all[1]);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->appVersion, "1.2.3");
    EXPECT_TRUE(Logs().Contains("Settings record 'Settings/Nowhere' not found"));
    // Records go into the injection map under their own class; the missing one is skipped.
    StepFrame();
    EXPECT_TRUE(App::Initialized);
    EXPECT_EQ(App::GetInjectionBinding(typeid(ApplicationSettings)), app);
}

}  // namespace
}  // namespace hosttest
