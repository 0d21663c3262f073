/*
 * Builds the level and gradient catalogue from JSON and looks levels up by id or by 1-based
 * number. from_json has ReadRecords resolve each list entry through SettingsRegistry and then
 * looks for repeated level ids. Entries that fail to load leave no gap, so level numbers count the
 * loaded levels, not the positions in the JSON list. A number that may run past the last level has
 * to pass through WrapLevelNumber before GetLevelConfigByLevelNumber, which throws outside the
 * range.
 */
#include "game/game_play_settings.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "core/settings/settings_json.h"
#include "core/settings/settings_registry.h"
#include "engine/base/format.h"
#include "engine/base/log.h"

using engine::Format;
using Vant::Games::Core::Settings::ReadFloatField;
using Vant::Games::Core::Settings::ReadIntField;
using Vant::Games::Core::Settings::SettingsRegistry;

// Scans in catalogue order and skips null entries. The result is still owned by levelsAll, so it
// is valid only while that entry, or another shared_ptr to it, is kept.
const LevelConfig* GamePlaySettings::GetLevelConfigByLevelId(std::int32_t id) const {
    for (const auto& level : levelsAll) {
        if (level && level->id == id) {
            return level.get();
        }
    }
    return nullptr;
}

const LevelConfig& GamePlaySettings::GetLevelConfigByLevelNumber(std::int32_t levelNumber) const {
    // Zero needs its own test: it would pass the size comparison and then wrap to a huge index
    // once 1 is subtracted. With 20 levels, 1 to 20 are accepted and 20 reads entry 19.
    if (levelNumber < 1 || static_cast<std::size_t>(levelNumber) > levelsAll.size()) {
        throw std::out_of_range(Format("Level number {0} is outside 1..{1} of GamePlaySettings.levelsAll",
                                       levelNumber, levelsAll.size()));
    }
    return *levelsAll[static_cast<std::size_t>(levelNumber) - 1];
}

std::int32_t GamePlaySettings::WrapLevelNumber(std::int32_t levelNumber, std::size_t levelCount) {
    // Tested before the number, so an empty catalogue throws even for numbers below 1, and the
    // modulo further down never divides by zero.
    if (levelCount == 0) {
        throw std::logic_error("GamePlaySettings.levelsAll is empty: there is no level to play");
    }
    if (levelNumber < 1) {
        return 1;
    }
    // The same as subtracting the count while the number exceeds it, without looping over huge numbers.
    const auto n = static_cast<std::size_t>(levelNumber);
    // Shifting to a zero base before the modulo keeps the last level reachable: with 20 levels, 20
    // gives 19 % 20 + 1 = 20, where a plain 20 % 20 would give 0.
    return static_cast<std::int32_t>((n - 1) % levelCount + 1);
}

namespace {

// Reads each entry of a list field: a resource path of a record of `className`, or the record inline.
// Entries that cannot be read are left out with an error line, so the rest of the catalogue still plays.
template <typename T>
std::vector<std::shared_ptr<const T>> ReadRecords(const nlohmann::json& j, const char* field,
                                                  const char* className) {
    std::vector<std::shared_ptr<const T>> records;
    auto it = j.find(field);
    if (it == j.end()) {
        return records;
    }
    // A missing field gives an empty list, but a field of another type throws and ends the whole
    // read, unlike a single bad entry.
    if (!it->is_array()) {
        throw std::invalid_argument(Format("{0} is not a list", field));
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& entry = (*it)[i];
        std::unique_ptr<Vant::Games::Core::ISettings> record;
        std::string origin;
        if (entry.is_string()) {
            origin = entry.get<std::string>();
            record = SettingsRegistry::Load(origin, className);
        } else if (entry.is_object()) {
            origin = Format("GamePlaySettings.{0}[{1}]", field, i);
            // The entry is const, so a copy takes the default class name. A class already given in
            // the JSON is kept, and the cast below then decides whether it fits T.
            nlohmann::json inlineRecord = entry;
            if (!inlineRecord.contains("class")) {
                inlineRecord["class"] = className;
            }
            record = SettingsRegistry::Read(inlineRecord, origin, className);
        } else {
            // Numbers, nulls and other kinds only get a name for the log; record stays null and is
            // rejected below.
            origin = Format("GamePlaySettings.{0}[{1}]", field, i);
        }
        // The cast yields null both for a record that did not load and for one of the wrong type,
        // so a single check covers the two cases.
        auto typed = std::dynamic_pointer_cast<const T>(
            std::shared_ptr<Vant::Games::Core::ISettings>(std::move(record)));
        if (!typed) {
            engine::Log::Error(
                Format("GamePlaySettings: {0} entry '{1}' is not a readable {2}; it is left out", field,
                       origin, className));
            continue;
        }
        records.push_back(std::move(typed));
    }
    return records;
}

}  // namespace

void from_json(const nlohmann::json& j, GamePlaySettings& s) {
    s.levelsAll = ReadRecords<LevelConfig>(j, "levelsAll", "LevelConfig");
    s.gradientsAll = ReadRecords<LevelGradientConfig>(j, "gradientsAll", "LevelGradientConfig");
    s.helpsCountOnFinish = ReadIntField(j, "helpsCountOnFinish", s.helpsCountOnFinish);
    s.helpsCountOnStart = ReadIntField(j, "helpsCountOnStart", s.helpsCountOnStart);
    s.disableErrorTapTime = ReadFloatField(j, "disableErrorTapTime", s.disableErrorTapTime);
    s.coinsFromAds = ReadIntField(j, "coinsFromAds", s.coinsFromAds);

    // Progress records are keyed by level id, so two levels with one id would share a record.
    std::set<std::int32_t> ids;
    // ReadRecords stores no null entries, so level can be dereferenced here without a check.
    for (const auto& level : s.levelsAll) {
        // A repeated level stays in levelsAll, which leaves the numbering of later levels
        // unchanged; lookup by id returns the first.
        if (!ids.insert(level->id).second) {
            engine::Log::Warning(
                Format("GamePlaySettings: level id {0} is used by more than one level; the "
                       "first one is played",
                       level->id));
        }
    }
}

VANT_SETTINGS_RECORD(GamePlaySettings, "GamePlaySettings");
