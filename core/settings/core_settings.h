#pragma once
// The core settings record ("Settings/CoreSettings"): how the host starts, the loader template and the
// settings records of the framework's services and of the game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

// Authoring-only catalogue entry: a service, the build switch that enables it and its settings class.
struct ServiceItem {
    bool Enabled = false;
    std::string Name;
    std::string Define;
    std::string Settings;
    bool Expanded = false;
};

struct DefineItem {
    const std::string Define;
    const bool Enabled = false;
};

// Authoring-only application identity.
class ApplicationSettings : public ISettings {
  public:
    std::string androidBundle;
    std::string appVersion = "0.0.0";
    std::string appVersionCode;
};

class CoreSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/CoreSettings";
    static constexpr const char* CoreResourcesPath = "Assets/Source/Content";
    static constexpr const char* MASTER_DEFINE = "VANT_CORE_ENABLED";

    // Read at run time.
    bool AutoStart = true;
    bool AutoHide = true;
    bool AutoLoadFirstScene = true;
    bool ProfilerEnabled = false;
    std::int32_t Framerate = 60;                // frames per second
    std::string gameLoader;                     // template name; empty is none
    std::vector<std::string> CoreSettingsList;  // resource paths of settings records
    std::vector<std::string> OtherSettingsList;

    // Authoring only; nothing at run time reads these.
    bool Enabled = false;
    std::string ApplicationSettingsRef, AppTrackingSettingsRef, AdsSettingsRef, AnalyticSettingsRef,
        GameOptionsDataSettingsRef, AudioSettingsRef, FirebaseRemoteConfigSettingsRef,
        InternetStatusSettingsRef, LocaleSettingsRef, LocalNotificationSettingsRef, RateUsSettingsRef,
        SceneLoaderSettingsRef, TutorialSettingsRef, UISystemSettingsRef;
    std::vector<ServiceItem> CommonServiceItems = DefaultCommonServiceItems();
    std::vector<ServiceItem> DataServiceItems = DefaultDataServiceItems();
    std::vector<ServiceItem> ToolsServiceItems = DefaultToolsServiceItems();
    std::vector<ServiceItem> FeaturesServiceItems = DefaultFeaturesServiceItems();
    std::vector<ServiceItem> ServiceItems;

    // The loaded records of both lists, in order, missing ones included as none. Set by the host.
    std::vector<ISettings*> CoreSettingsRecords;
    std::vector<ISettings*> OtherSettingsRecords;
    // CoreSettingsList followed by OtherSettingsList; rebuilt on every call.
    const std::vector<ISettings*>& GetAllSettings();
    std::vector<ISettings*> AllSettingsList;

    static std::vector<ServiceItem> DefaultCommonServiceItems();
    static std::vector<ServiceItem> DefaultDataServiceItems();
    static std::vector<ServiceItem> DefaultToolsServiceItems();
    static std::vector<ServiceItem> DefaultFeaturesServiceItems();
};

}  // namespace Vant::Games::Core::Settings
