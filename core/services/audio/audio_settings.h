#pragma once
// The audio service's settings record ("class": "AudioSettings", at "Settings/AudioSettings"): the mixer
// channels the music, game effects and UI effects play into, named, and the range of the random pitch.
//   {"class": "AudioSettings", "musicChannel": "Music", "gameChannel": "Game", "uiChannel": "UI",
//    "lowPitchRange": 0.95, "highPitchRange": 1.05}

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/settings/i_settings.h"

namespace Vant::Games::Core::Settings {

class AudioSettings : public ISettings {
  public:
    static constexpr const char* RESOURCE_PATH = "Settings/AudioSettings";

    // Output channels of the engine's mixer, by name ("" is the master channel).
    std::string musicChannel = "Music";
    std::string gameChannel = "Game";
    std::string uiChannel = "UI";
    float lowPitchRange = 0.95f;
    float highPitchRange = 1.05f;
};

// Missing fields keep their defaults; a range given the wrong way round is turned round, with a warning.
void from_json(const nlohmann::json& j, AudioSettings& settings);

}  // namespace Vant::Games::Core::Settings
