#include "core/settings/core_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"
#include "engine/base/type_name.h"

namespace Vant::Games::Core::Settings {

const std::vector<ISettings*>& CoreSettings::GetAllSettings() {
    AllSettingsList.clear();
    AllSettingsList.insert(AllSettingsList.end(), CoreSettingsRecords.begin(), CoreSettingsRecords.end());
    AllSettingsList.insert(AllSettingsList.end(), OtherSettingsRecords.begin(), OtherSettingsRecords.end());
    return AllSettingsList;
}

namespace {
ServiceItem Item(const char* name, const char* define, const char* settings) {
    return ServiceItem{false, name, define, settings, false};
}
}  // namespace

std::vector<ServiceItem> CoreSettings::DefaultCommonServiceItems() {
    return {
        Item("Addressable Assets Service", "VANT_CORE_ADDRESSABLE_ENABLED", ""),
        Item("Delayed Call Service", "VANT_CORE_DELAYED_CALL_ENABLED", ""),
        Item("Firebase Remote Config Service", "VANT_CORE_FIREBASE_REMOTE_CONFIG_ENABLED",
             "FirebaseRemoteConfigSettings"),
        Item("Internet Status Service", "VANT_CORE_INTERNET_STATUS_ENABLED", "InternetStatusSettings"),
        Item("Locale Service", "VANT_CORE_LOCALE_ENABLED", "LocaleSettings"),
        Item("Player Prefs Service", "VANT_CORE_PLAYER_PREFS_ENABLED", ""),
        Item("Analytic Service", "VANT_CORE_ANALYTIC_ENABLED", "AnalyticSettings"),
    };
}

std::vector<ServiceItem> CoreSettings::DefaultDataServiceItems() {
    return {
        Item("Player Data Service", "VANT_CORE_PLAYER_DATA_ENABLED", ""),
        Item("Game Options Data Service", "VANT_CORE_GAME_OPTIONS_DATA_ENABLED", "GameOptionsDataSettings"),
    };
}

std::vector<ServiceItem> CoreSettings::DefaultToolsServiceItems() {
    return {
        Item("UI Service", "VANT_CORE_UI_ENABLED", "UISystemSettings"),
        Item("Vibration Service", "VANT_CORE_VIBRATION_ENABLED", ""),
        Item("Audio Service", "VANT_CORE_AUDIO_ENABLED", "AudioSettings"),
        Item("Scene Loader Service", "VANT_CORE_SCENE_LOADER_ENABLED", "SceneLoaderSettings"),
    };
}

std::vector<ServiceItem> CoreSettings::DefaultFeaturesServiceItems() {
    return {
        Item("Tutorial Service", "VANT_CORE_TUTORIAL_ENABLED", "TutorialSettings"),
        Item("Ads Service", "VANT_CORE_ADS_ENABLED", "AdsSettings"),
        Item("Local Notification Service", "VANT_CORE_LOCAL_NOTIFICATION_ENABLED",
             "LocalNotificationSettings"),
        Item("Rate Us Service", "VANT_CORE_RATE_US_ENABLED", "RateUsSettings"),
    };
}

void from_json(const nlohmann::json& j, CoreSettings& s) {
    s.AutoStart = j.value("AutoStart", s.AutoStart);
    s.AutoHide = j.value("AutoHide", s.AutoHide);
    s.AutoLoadFirstScene = j.value("AutoLoadFirstScene", s.AutoLoadFirstScene);
    s.ProfilerEnabled = j.value("ProfilerEnabled", s.ProfilerEnabled);
    s.Framerate = j.value("Framerate", s.Framerate);
    if (auto it = j.find("gameLoader"); it != j.end() && it->is_string()) {
        s.gameLoader = it->get<std::string>();
    }
    s.CoreSettingsList = j.value("CoreSettingsList", s.CoreSettingsList);
    s.OtherSettingsList = j.value("OtherSettingsList", s.OtherSettingsList);
    s.Enabled = j.value("Enabled", s.Enabled);
}

void from_json(const nlohmann::json& j, ApplicationSettings& s) {
    s.androidBundle = j.value("androidBundle", s.androidBundle);
    s.appVersion = j.value("appVersion", s.appVersion);
    s.appVersionCode = j.value("appVersionCode", s.appVersionCode);
}

VANT_SETTINGS_RECORD(CoreSettings, "CoreSettings");
VANT_SETTINGS_RECORD(ApplicationSettings, "ApplicationSettings");
ENGINE_TYPE_NAME(CoreSettings, "Vant.Games.Core.Settings.CoreSettings");
ENGINE_TYPE_NAME(ApplicationSettings, "Vant.Games.Core.Settings.ApplicationSettings");

}  // namespace Vant::Games::Core::Settings
