#include "game/level_progress_data.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace {

using nlohmann::json;

void AppendArray(std::string& out, const std::vector<std::int32_t>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        out += std::to_string(values[i]);
    }
    out += ']';
}

bool ReadInt32(const json& value, std::int32_t& out) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

bool ReadInt32Array(const json& value, std::vector<std::int32_t>& out) {
    if (!value.is_array()) {
        return false;
    }
    out.clear();
    out.reserve(value.size());
    for (const auto& item : value) {
        std::int32_t v = 0;
        if (!ReadInt32(item, v)) {
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Fills `record` from an object carrying all ten fields with their JSON kinds; else names what is wrong.
bool ReadFields(const json& j, LevelProgressData& record, std::string& problem) {
    struct IntField {
        const char* name;
        std::int32_t* target;
    };
    const IntField ints[] = {
        {"id", &record.id},
        {"itemsCount", &record.itemsCount},
        {"founded", &record.founded},
        {"completedCount", &record.completedCount},
        {"time", &record.time},
        {"lastFoundedTime", &record.lastFoundedTime},
        {"hintShowUse", &record.hintShowUse},
    };
    for (const auto& field : ints) {
        auto it = j.find(field.name);
        if (it == j.end()) {
            problem = std::string("it has no '") + field.name + "'";
            return false;
        }
        if (!ReadInt32(*it, *field.target)) {
            problem = std::string("'") + field.name + "' is not a 32-bit integer";
            return false;
        }
    }
    for (auto [name, target] :
         {std::pair{"progress", &record.progress}, std::pair{"sequence", &record.sequence}}) {
        auto it = j.find(name);
        if (it == j.end()) {
            problem = std::string("it has no '") + name + "'";
            return false;
        }
        if (!ReadInt32Array(*it, *target)) {
            problem = std::string("'") + name + "' is not an array of 32-bit integers";
            return false;
        }
    }
    auto dirty = j.find("isPreviewDirty");
    if (dirty == j.end()) {
        problem = "it has no 'isPreviewDirty'";
        return false;
    }
    if (!dirty->is_boolean()) {
        problem = "'isPreviewDirty' is not true or false";
        return false;
    }
    record.isPreviewDirty = dirty->get<bool>();
    return true;
}

void Note(std::string& notes, const std::string& note) {
    if (!notes.empty()) {
        notes += "; ";
    }
    notes += note;
}

// Makes the record fit a level of `count` items; returns what was changed, empty when it already fitted.
std::string FitToLevel(LevelProgressData& record, std::int32_t levelId, std::int32_t count) {
    std::string notes;
    const auto size = static_cast<std::size_t>(count);
    if (record.id != levelId) {
        Note(notes, "id " + std::to_string(record.id) + " is not the level's id " + std::to_string(levelId));
        record.id = levelId;
    }
    if (record.itemsCount != count) {
        Note(notes, "itemsCount " + std::to_string(record.itemsCount) + " is not the level's " +
                        std::to_string(count));
        record.itemsCount = count;
    }
    if (record.progress.size() != size) {
        Note(notes, "progress has " + std::to_string(record.progress.size()) + " entries");
        record.progress.resize(size, 0);
    }

    // Every non-zero entry counts as a found item wherever it stands (the picture colours them all), so
    // keep each valid id once, in order, packed to the front where the next find expects free slots.
    std::vector<std::int32_t> kept;
    kept.reserve(std::min(size, record.sequence.size()));
    std::unordered_set<std::int32_t> seen;
    bool outside = false, repeated = false, gap = false, zeroSeen = false;
    for (std::int32_t v : record.sequence) {
        if (v == 0) {
            zeroSeen = true;
            continue;
        }
        if (v < 1 || v > count) {
            outside = true;
            continue;
        }
        if (!seen.insert(v).second) {
            repeated = true;
            continue;
        }
        gap = gap || zeroSeen;
        kept.push_back(v);
    }
    if (record.sequence.size() != size) {
        Note(notes, "sequence has " + std::to_string(record.sequence.size()) + " entries");
    }
    if (outside) {
        Note(notes, "sequence holds ids outside 1.." + std::to_string(count));
    }
    if (repeated) {
        Note(notes, "sequence repeats ids");
    }
    if (gap) {
        Note(notes, "sequence has free slots before found ids");
    }
    const auto found = static_cast<std::int32_t>(kept.size());
    if (record.founded != found) {
        Note(notes, "founded " + std::to_string(record.founded) + " does not agree with " +
                        std::to_string(found) + " found items");
        record.founded = found;
    }
    kept.resize(size, 0);
    record.sequence = std::move(kept);
    return notes;
}

}  // namespace

LevelProgressData LevelProgressData::Create(std::int32_t levelId, std::int32_t count) {
    LevelProgressData record;
    record.id = levelId;
    record.itemsCount = std::max(count, 0);
    record.progress.assign(static_cast<std::size_t>(record.itemsCount), 0);
    record.sequence.assign(static_cast<std::size_t>(record.itemsCount), 0);
    return record;
}

float LevelProgressData::GetProgress01() const {
    if (itemsCount == 0) {
        return 0.0f;
    }
    return static_cast<float>(founded) / static_cast<float>(itemsCount);
}

float LevelProgressData::GetProgressIntPercents() const {
    if (itemsCount == 0) {
        return 0.0f;
    }
    // Integer tenths, so that 3 of 10 is 30.0 and not 29.9 from a binary fraction just below 0.3.
    const std::int64_t tenths = static_cast<std::int64_t>(founded) * 1000 / itemsCount;
    return static_cast<float>(tenths) / 10.0f;
}

bool LevelProgressData::IsCompleted() const {
    return itemsCount > 0 && founded == itemsCount;
}

std::string LevelProgressData::ToJson() const {
    std::string out;
    out.reserve(160 + 4 * (progress.size() + sequence.size()));
    out += "{\"id\":" + std::to_string(id);
    out += ",\"progress\":";
    AppendArray(out, progress);
    out += ",\"sequence\":";
    AppendArray(out, sequence);
    out += ",\"itemsCount\":" + std::to_string(itemsCount);
    out += ",\"founded\":" + std::to_string(founded);
    out += ",\"isPreviewDirty\":";
    out += isPreviewDirty ? "true" : "false";
    out += ",\"completedCount\":" + std::to_string(completedCount);
    out += ",\"time\":" + std::to_string(time);
    out += ",\"lastFoundedTime\":" + std::to_string(lastFoundedTime);
    out += ",\"hintShowUse\":" + std::to_string(hintShowUse);
    out += '}';
    return out;
}

ProgressTextRead ReadLevelProgress(std::string_view text, std::int32_t levelId, std::int32_t itemsCount) {
    ProgressTextRead result;
    if (text.empty()) {
        result.status = ProgressTextStatus::Empty;
        return result;
    }
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        result.status = ProgressTextStatus::Invalid;
        result.problem = "it is not valid JSON";
        return result;
    }
    if (!j.is_object()) {
        result.status = ProgressTextStatus::Invalid;
        result.problem = "it is not a JSON object";
        return result;
    }
    if (!ReadFields(j, result.record, result.problem)) {
        result.status = ProgressTextStatus::Invalid;
        result.record = LevelProgressData();
        return result;
    }
    result.problem = FitToLevel(result.record, levelId, std::max(itemsCount, 0));
    result.status = result.problem.empty() ? ProgressTextStatus::Valid : ProgressTextStatus::Repaired;
    return result;
}
