#include "core/services/game_options/game_options_data_settings.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_registry.h"

namespace Vant::Games::Core::Settings {

// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GameOptionsDataSettings, DefaultSound, DefaultMusic,
                                                DefaultVibration, DefaultDarkMode)

VANT_SETTINGS_RECORD(GameOptionsDataSettings, "GameOptionsDataSettings");

}  // namespace Vant::Games::Core::Settings
