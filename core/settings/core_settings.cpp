/*
 * Fills the core and application records from JSON and joins the loaded service and game records
 * into one list. The readers overwrite only the fields present in the JSON, so the defaults stand
 * for the rest.
 */
#include "core/settings/core_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

const std::vector<ISettings*>& CoreSettings::GetAllSettings() {
    // The returned reference is to this member, so the next call rewrites what an earlier caller
    // still holds. Null records stay in the list.
    AllSettingsList.clear();
    AllSettingsList.insert(AllSettingsList.end(), CoreSettingsRecords.begin(), CoreSettingsRecords.end());
    AllSettingsList.insert(AllSettingsList.end(), OtherSettingsRecords.begin(), OtherSettingsRecords.end());
    return AllSettingsList;
}

void from_json(const nlohmann::json& j, CoreSettings& s) {
    s.AutoStart = j.value("AutoStart", s.AutoStart);
    s.AutoHide = j.value("AutoHide", s.AutoHide);
    s.AutoLoadFirstScene = j.value("AutoLoadFirstScene", s.AutoLoadFirstScene);
    s.ProfilerEnabled = j.value("ProfilerEnabled", s.ProfilerEnabled);
    s.Framerate = j.value("Framerate", s.Framerate);
    // Null or any other non-string keeps the current name, whereas value() would throw on it.
    if (auto it = j.find("gameLoader"); it != j.end() && it->is_string()) {
        s.gameLoader = it->get<std::string>();
    }
    s.CoreSettingsList = j.value("CoreSettingsList", s.CoreSettingsList);
    s.OtherSettingsList = j.value("OtherSettingsList", s.OtherSettingsList);
}

void from_json(const nlohmann::json& j, ApplicationSettings& s) {
    s.androidBundle = j.value("androidBundle", s.androidBundle);
    s.appVersion = j.value("appVersion", s.appVersion);
    s.appVersionCode = j.value("appVersionCode", s.appVersionCode);
}

VANT_SETTINGS_RECORD(CoreSettings, "CoreSettings");
VANT_SETTINGS_RECORD(ApplicationSettings, "ApplicationSettings");

}  // namespace Vant::Games::Core::Settings
