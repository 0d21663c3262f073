#pragma once
// What the level compiler (tools/level_compiler) makes of one authored level SVG, as the game loads it:
//   Levels/<Name>/level.json      this description
//   Levels/<Name>/background/     the background as a tile pyramid (docs/tile_pyramid.md)
//   Levels/<Name>/items.png       every hidden item's picture, packed in one atlas
//   Levels/<Name>/preview.png     the level list's thumbnail
//   Settings/Levels/<Name>.json   the level's LevelConfig record
//   Levels/index.json             {"format": "peekaboo-level-index", "version": 1, "levels":
//   ["Levels/<Name>", ...]}
// World units: the picture is centred on the origin, x to the right, y up; `pixelsPerUnit` picture pixels
// make one unit. level.json:
//   {"format": "peekaboo-level", "version": 1, "name": "Level1", "pixelsPerUnit": 100,
//    "backgroundTemplate": "Level1Background", "itemsTemplate": "Level1Items",
//    "background": "Levels/Level1/background", "atlas": "Levels/Level1/items.png",
//    "pictureSize": [w, h], "lineWidth": lw,
//    "items": [{"name": "cat_on_sofa", "id": 1, "position": [x, y], "size": [w, h],
//               "atlasRect": [x, y, w, h], "polygon": [[x, y], ...]}, ...]}
// Item positions are the centres of their pictures; polygons are around that centre, in world units;
// atlas rectangles are in atlas pixels from the top-left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"

struct CompiledItem {
    std::string name;  // the SVG element's id: the item's node name and analytics id
    std::int32_t id = 0;
    engine::Vector2 position;
    engine::Vector2 size;
    engine::Rect atlasRect;
    std::vector<engine::Vector2> polygon;
};

struct CompiledLevel {
    static constexpr const char* FORMAT = "peekaboo-level";
    static constexpr int VERSION = 1;
    static constexpr const char* INDEX_PATH = "Levels/index.json";
    static constexpr const char* INDEX_FORMAT = "peekaboo-level-index";

    std::string name;
    float pixelsPerUnit = 100;
    std::string backgroundTemplate;
    std::string itemsTemplate;
    std::string background;  // resource folder of the tile pyramid
    std::string atlas;       // resource path of the items atlas
    engine::Vector2 pictureSize;
    float lineWidth = 0;  // world units
    std::vector<CompiledItem> items;

    nlohmann::json ToJson() const;
    // Reads a description; none with `error` set when the text is not one (wrong format or version, a
    // missing or mistyped field, an item whose id is not its place in the list).
    static std::optional<CompiledLevel> FromJson(const nlohmann::json& j, std::string& error);
};
