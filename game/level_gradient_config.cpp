/*
 * Fills a gradient record from JSON and registers its type; an absent Id or Gradient leaves that
 * member at the value it already has.
 */
#include "game/level_gradient_config.h"

#include <nlohmann/json.hpp>

#include "core/settings/settings_json.h"
#include "core/settings/settings_registry.h"

using Vant::Games::Core::Settings::ReadGradient;
using Vant::Games::Core::Settings::ReadIntField;

void from_json(const nlohmann::json& j, LevelGradientConfig& c) {
    c.Id = ReadIntField(j, "Id", c.Id);
    if (auto it = j.find("Gradient"); it != j.end()) {
        c.Gradient = ReadGradient(*it, "Gradient");
    }
}

VANT_SETTINGS_RECORD(LevelGradientConfig, "LevelGradientConfig");
