// Arbitrary bytes as a compiled level description (level.json): the reader must never crash, a level it
// accepts must be one the game can build (positive scale, finite geometry, ids 1..n in order, polygons of
// three points or more), and its own written form must read back to the same level.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "game/compiled_level.h"

namespace {

void Require(bool condition, const char* what) {
    fuzz::Require("compiled level", condition, what);
}

bool Finite(engine::Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool Same(const CompiledLevel& a, const CompiledLevel& b) {
    if (a.name != b.name || a.pixelsPerUnit != b.pixelsPerUnit ||
        a.backgroundTemplate != b.backgroundTemplate || a.itemsTemplate != b.itemsTemplate ||
        a.background != b.background || a.atlas != b.atlas || !(a.pictureSize == b.pictureSize) ||
        a.lineWidth != b.lineWidth || a.items.size() != b.items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const CompiledItem& x = a.items[i];
        const CompiledItem& y = b.items[i];
        if (x.name != y.name || x.id != y.id || !(x.position == y.position) || !(x.size == y.size) ||
            x.atlasRect.x != y.atlasRect.x || x.atlasRect.y != y.atlasRect.y ||
            x.atlasRect.width != y.atlasRect.width || x.atlasRect.height != y.atlasRect.height ||
            x.polygon.size() != y.polygon.size()) {
            return false;
        }
        for (std::size_t k = 0; k < x.polygon.size(); ++k) {
            if (!(x.polygon[k] == y.polygon[k])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        return 0;
    }
    std::string error;
    auto level = CompiledLevel::FromJson(j, error);
    if (!level) {
        Require(!error.empty(), "a refused description says why");
        return 0;
    }
    Require(level->pixelsPerUnit > 0 && std::isfinite(level->pixelsPerUnit), "pixelsPerUnit is positive");
    Require(Finite(level->pictureSize) && std::isfinite(level->lineWidth), "picture size and line finite");
    for (std::size_t i = 0; i < level->items.size(); ++i) {
        const CompiledItem& item = level->items[i];
        Require(item.id == static_cast<std::int32_t>(i) + 1, "item ids are their places 1..n");
        Require(Finite(item.position) && Finite(item.size), "item position and size finite");
        Require(std::isfinite(item.atlasRect.x) && std::isfinite(item.atlasRect.y) &&
                    std::isfinite(item.atlasRect.width) && std::isfinite(item.atlasRect.height),
                "atlas rectangle finite");
        Require(item.polygon.size() >= 3, "a polygon of three points or more");
        for (auto p : item.polygon) {
            Require(Finite(p), "polygon points finite");
        }
    }
    // The level compiler writes what ToJson gives; the game must read it back as the same level.
    const std::string stored = level->ToJson().dump();
    std::string again_error;
    auto again = CompiledLevel::FromJson(nlohmann::json::parse(stored, nullptr, false), again_error);
    Require(again.has_value(), "the written form reads back");
    Require(Same(*level, *again), "the written form reads back unchanged");
    Require(again->ToJson().dump() == stored, "the written form is stable");
    return 0;
}
