#pragma once
// The core settings record ("Settings/CoreSettings"): how the host starts, the loader template and the
// settings records of the framework's services and of the game. Only what the host reads is kept; fields
// that authoring tools once wrote into the record are ignored when it is read.

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

// Application identity, written by authoring tools; kept so that records naming the class still load.
class ApplicationSettings : public ISettings {
  public:
    std::string androidBundle;
    std::string appVersion = "0.0.0";
    std::string appVersionCode;
};

class CoreSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/CoreSettings";

    bool AutoStart = true;
    bool AutoHide = true;
    bool AutoLoadFirstScene = true;
    bool ProfilerEnabled = false;
    std::int32_t Framerate = 60;                // frames per second
    std::string gameLoader;                     // template name; empty is none
    std::vector<std::string> CoreSettingsList;  // resource paths of settings records
    std::vector<std::string> OtherSettingsList;

    // The loaded records of both lists, in order, missing ones included as none. Set by the host.
    std::vector<ISettings*> CoreSettingsRecords;
    std::vector<ISettings*> OtherSettingsRecords;
    // CoreSettingsList followed by OtherSettingsList; rebuilt on every call.
    const std::vector<ISettings*>& GetAllSettings();
    std::vector<ISettings*> AllSettingsList;
};

}  // namespace Vant::Games::Core::Settings
