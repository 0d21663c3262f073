#pragma once
// Settings of the scene loader ("class": "SceneLoaderSettings"): the template of the full-screen fade
// (a name in the runtime's templates; empty for none) and the fade times.

#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class SceneLoaderSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/SceneLoaderSettings";

    std::string loaderTemplate;
    float fadeInDuration = 0.33f;   // seconds
    float fadeOutDuration = 0.33f;  // seconds
};

}  // namespace Vant::Games::Core::Settings
