/*
 * Fills the default options from a JSON settings record.
 */
#include "core/services/game_options/game_options_data_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

// A missing key keeps the value already in `s`, so {"DefaultMusic":false} alters music alone. A
// value of the wrong type makes nlohmann throw.
void from_json(const nlohmann::json& j, GameOptionsDataSettings& s) {
    s.DefaultSound = j.value("DefaultSound", s.DefaultSound);
    s.DefaultMusic = j.value("DefaultMusic", s.DefaultMusic);
    s.DefaultVibration = j.value("DefaultVibration", s.DefaultVibration);
    s.DefaultDarkMode = j.value("DefaultDarkMode", s.DefaultDarkMode);
}

VANT_SETTINGS_RECORD(GameOptionsDataSettings, "GameOptionsDataSettings");

}  // namespace Vant::Games::Core::Settings
