/*
 * Reads one level record from JSON and registers the type under the class name its records carry.
 * Each reader gets the field's present value as fallback, so the defaults are those of the class
 * declaration, and the item count is checked as soon as it is read.
 */
#include "game/level_config.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/settings/settings_json.h"
#include "core/settings/settings_registry.h"
#include "engine/base/format.h"

using Vant::Games::Core::Settings::ReadColor;
using Vant::Games::Core::Settings::ReadIntField;
using Vant::Games::Core::Settings::ReadVector3;

std::string LevelConfig::LevelName() const {
    return engine::Format("{0}_{1}", id, name);
}

// Missing fields keep their defaults; a field of the wrong kind makes the record unreadable.
void from_json(const nlohmann::json& j, LevelConfig& c) {
    c.id = ReadIntField(j, "id", c.id);
    c.name = j.value("name", c.name);
    c.backgroundTemplate = j.value("backgroundTemplate", c.backgroundTemplate);
    c.itemsTemplate = j.value("itemsTemplate", c.itemsTemplate);
    c.preview = j.value("preview", c.preview);
    if (auto it = j.find("itemsColor"); it != j.end()) {
        c.itemsColor = ReadColor(*it, "itemsColor");
    }
    if (auto it = j.find("imageSize"); it != j.end()) {
        c.imageSize = ReadVector3(*it, "imageSize");
    }
    c.itemsCount = ReadIntField(j, "itemsCount", c.itemsCount);
    // Both ends are allowed: 0 and 10000 load, -1 and 10001 throw, so a loaded count can serve as
    // an array size.
    if (c.itemsCount < 0 || c.itemsCount > LevelConfig::MAX_ITEMS_COUNT) {
        throw std::invalid_argument(
            engine::Format("itemsCount {0} is outside 0..{1}", c.itemsCount, LevelConfig::MAX_ITEMS_COUNT));
    }
}

VANT_SETTINGS_RECORD(LevelConfig, "LevelConfig");
