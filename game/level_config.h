#pragma once
// One level of the catalogue: a settings record ("class": "LevelConfig"). Templates are named by their
// registered names; `itemsCount` and `imageSize` are computed when the level is authored, never at run time.

#include <cstdint>
#include <string>

#include "core/settings/i_settings.h"
#include "engine/base/math.h"

class LevelConfig : public Vant::Games::Core::ISettings {
  public:
    // More hidden items than any picture could hold: a record claiming more is an authoring error.
    static constexpr std::int32_t MAX_ITEMS_COUNT = 10000;

    std::int32_t id = 0;
    std::string name;
    std::string backgroundTemplate;  // template of the picture's background sprites
    std::string itemsTemplate;       // template of the picture's hidden items
    std::string preview;             // sprite resource of the level-list thumbnail
    engine::Color itemsColor = engine::Color::White();
    engine::Vector3 imageSize;  // world size of the picture: x = width, y = height
    std::int32_t itemsCount = 0;

    // "{id}_{name}", e.g. "12_kitchen"; the level_name of level analytics events.
    std::string LevelName() const;
};
