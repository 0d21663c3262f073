#pragma once
// Defaults of the player options on a first launch ("class": "GameOptionsDataSettings").

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class GameOptionsDataSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/GameOptionsDataSettings";

    bool DefaultSound = true;
    bool DefaultMusic = true;
    bool DefaultVibration = true;
    bool DefaultDarkMode = false;
};

}  // namespace Vant::Games::Core::Settings
