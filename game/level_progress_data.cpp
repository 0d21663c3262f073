/*
 * Writes a level's progress record as compact JSON and reads such text back, mending what doesn't
 * hold together. Reading runs in a fixed order: parse, start from a fresh record, let ReadFields
 * overlay what the text carries, then let FitToLevel reconcile the result with the level. Both
 * steps describe their changes in one string of notes, and whether that string is empty decides
 * between Valid and Repaired. The writer and ReadFields each spell out the field names, so a new
 * field has to be added in both. There is no shared state; each call works on its own record.
 */
#include "game/level_progress_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace {

using nlohmann::json;

// The longest value, -2147483648, takes 11 characters, so the buffer can't run out and the error
// code needs no check. to_chars writes no terminator, hence the append by range.
void AppendNumber(std::string& out, std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// An empty vector gives "[]", because the comma goes before each entry but the first.
void AppendArray(std::string& out, const std::vector<std::int32_t>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        AppendNumber(out, values[i]);
    }
    out += ']';
}

// Joins notes with "; ". ReadLevelProgress takes an empty string to mean nothing was changed, so a
// repair that leaves no note would be reported as Valid.
void Note(std::string& notes, const std::string& note) {
    if (!notes.empty()) {
        notes += "; ";
    }
    notes += note;
}

// Converted means the stored number was of floating kind, even when nothing was lost: 300.0 is
// Converted, 300 is Exact. On Unreadable the output argument is left untouched.
enum class Read { Exact, Converted, Unreadable };

// An integer as it is; a number with a fraction rounds toward zero. Anything else, or a value outside
// 32 bits, cannot be read.
Read ReadInt32(const json& value, std::int32_t& out) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    // nlohmann/json answers true to is_number_integer for unsigned values too, so the unsigned
    // case has to come first. 3000000000 lands here and is Unreadable, being above 2147483647.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(MAX)) {
            return Read::Unreadable;
        }
        out = static_cast<std::int32_t>(v);
        return Read::Exact;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        if (v < MIN || v > MAX) {
            return Read::Unreadable;
        }
        out = static_cast<std::int32_t>(v);
        return Read::Exact;
    }
    if (value.is_number_float()) {
        const double v = std::trunc(value.get<double>());
        // The fraction is cut before the range test, so 2147483647.9 still reads as 2147483647.
        // The test is written negated so that NaN, which fails both comparisons, is refused as
        // well; casting such a value to an integer would be undefined.
        if (!(v >= static_cast<double>(MIN) && v <= static_cast<double>(MAX))) {
            return Read::Unreadable;
        }
        out = static_cast<std::int32_t>(v);
        return Read::Converted;
    }
    return Read::Unreadable;
}

// Reads each field the object carries; a field that is missing or cannot be read keeps the fresh record's
// value. Names every field that was not read as stored in `mended`, and why in `notes`.
void ReadFields(const json& j, LevelProgressData& record, std::vector<std::string>& mended,
                std::string& notes) {
    // Writes `target` only after a successful read, which is how the fresh record's value survives
    // a missing or unreadable field.
    auto intField = [&](const char* name, std::int32_t& target) {
        auto it = j.find(name);
        if (it == j.end()) {
            mended.emplace_back(name);
            Note(notes, std::string("no '") + name + "'");
            return;
        }
        std::int32_t v = 0;
        switch (ReadInt32(*it, v)) {
            case Read::Exact:
                target = v;
                break;
            case Read::Converted:
                target = v;
                mended.emplace_back(name);
                Note(notes, std::string("'") + name + "' " + it->dump() + " read as " + std::to_string(v));
                break;
            case Read::Unreadable:
                mended.emplace_back(name);
                Note(notes, std::string("'") + name + "' is not a 32-bit integer");
                break;
        }
    };
    // Takes the array at its stored length, whatever the level needs; FitToLevel corrects the
    // length afterwards.
    auto arrayField = [&](const char* name, std::vector<std::int32_t>& target) {
        auto it = j.find(name);
        if (it == j.end()) {
            mended.emplace_back(name);
            Note(notes, std::string("no '") + name + "'");
            return;
        }
        if (!it->is_array()) {
            mended.emplace_back(name);
            Note(notes, std::string("'") + name + "' is not an array");
            return;
        }
        // Entries one by one: an unreadable entry becomes 0 (not found) and the others are kept.
        bool changed = false;
        // Filling with zeros first lets the loop skip an unreadable entry and still leave 0 in its
        // place. [2,"x",3.7] becomes [2,0,3], with one note for each of the last two entries.
        target.assign(it->size(), 0);
        for (std::size_t k = 0; k < it->size(); ++k) {
            const json& item = (*it)[k];
            std::int32_t v = 0;
            const Read read = ReadInt32(item, v);
            const std::string entry = std::string("'") + name + "' entry " + std::to_string(k);
            if (read == Read::Unreadable) {
                Note(notes, entry + " is not a 32-bit integer");
                changed = true;
                continue;
            }
            if (read == Read::Converted) {
                Note(notes, entry + " " + item.dump() + " read as " + std::to_string(v));
                changed = true;
            }
            target[k] = v;
        }
        // The field is named once in `mended`, however many of its entries changed.
        if (changed) {
            mended.emplace_back(name);
        }
    };
    auto boolField = [&](const char* name, bool& target) {
        auto it = j.find(name);
        if (it == j.end()) {
            mended.emplace_back(name);
            Note(notes, std::string("no '") + name + "'");
            return;
        }
        if (it->is_boolean()) {
            target = it->get<bool>();
            return;
        }
        // From here on the stored value is not a boolean, so the field counts as mended even if it
        // converts below. The comparison works across number kinds, so 1.0 reads as true too; 2 or
        // "true" leaves the fresh record's value.
        mended.emplace_back(name);
        // Booleans kept as integers elsewhere in the store are 0 and 1.
        if (it->is_number() && (*it == 0 || *it == 1)) {
            target = *it == 1;
            Note(notes,
                 std::string("'") + name + "' " + it->dump() + " read as " + (target ? "true" : "false"));
            return;
        }
        Note(notes, std::string("'") + name + "' is not true or false");
    };
    // Field order, so that `mended` and the notes list them as the stored text does.
    intField("id", record.id);
    arrayField("progress", record.progress);
    arrayField("sequence", record.sequence);
    intField("itemsCount", record.itemsCount);
    intField("founded", record.founded);
    boolField("isPreviewDirty", record.isPreviewDirty);
    intField("completedCount", record.completedCount);
    intField("time", record.time);
    intField("lastFoundedTime", record.lastFoundedTime);
    intField("hintShowUse", record.hintShowUse);
}

// Makes the record fit a level of `count` items; returns what was changed, empty when it already fitted.
std::string FitToLevel(LevelProgressData& record, std::int32_t levelId, std::int32_t count) {
    // `count` must not be negative, as it becomes a vector size; ReadLevelProgress clamps it
    // before calling. Changes made here are told in the notes but add nothing to `mended`.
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
        // Entries keep their index: extra ones are cut from the end and missing ones are added as
        // 0.
        record.progress.resize(size, 0);
    }

    // Every non-zero entry counts as a found item wherever it stands (the picture colours them all), so
    // keep each valid id once, in order, packed to the front where the next find expects free slots.
    std::vector<std::int32_t> kept;
    kept.reserve(std::min(size, record.sequence.size()));
    std::unordered_set<std::int32_t> seen;
    // Flags rather than notes inside the loop, so that each kind of damage is reported once
    // however often it occurs.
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
        // A zero matters only when a valid new id follows it; trailing zeros are ordinary free
        // slots. With 5 items, [2,0,3,3,9] keeps 2 and 3, sets gap, repeated and outside, and ends
        // as [2,3,0,0,0] with `founded` 2.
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
    // Counted before the padding below, which would add the free slots to it. Distinct ids within
    // 1..count can't exceed `count`, so `founded` never passes `itemsCount` and the resize never
    // drops an id.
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

// A negative count is treated as 0. Fields not set here keep their declared defaults, such as
// `completedCount` 1 and `isPreviewDirty` true.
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
    // 2 of 3 gives 2000 / 3 = 666 tenths, hence 66.6. The product is taken in 64 bits because
    // `founded` times 1000 can exceed 32.
    return static_cast<float>(tenths) / 10.0f;
}

// A level without items is not completed, although its `founded` and `itemsCount` are both 0.
bool LevelProgressData::IsCompleted() const {
    return itemsCount > 0 && founded == itemsCount;
}

std::string LevelProgressData::ToJson() const {
    std::string out;
    WriteJson(out);
    return out;
}

void LevelProgressData::WriteJson(std::string& out) const {
    out.clear();
    // Twelve characters per entry cover the longest number and its comma. The rest is an estimate;
    // the string grows by itself if it needs more.
    out.reserve(160 + 12 * (progress.size() + sequence.size()));
    out += "{\"id\":";
    AppendNumber(out, id);
    out += ",\"progress\":";
    AppendArray(out, progress);
    out += ",\"sequence\":";
    AppendArray(out, sequence);
    out += ",\"itemsCount\":";
    AppendNumber(out, itemsCount);
    out += ",\"founded\":";
    AppendNumber(out, founded);
    out += ",\"isPreviewDirty\":";
    out += isPreviewDirty ? "true" : "false";
    out += ",\"completedCount\":";
    AppendNumber(out, completedCount);
    out += ",\"time\":";
    AppendNumber(out, time);
    out += ",\"lastFoundedTime\":";
    AppendNumber(out, lastFoundedTime);
    out += ",\"hintShowUse\":";
    AppendNumber(out, hintShowUse);
    out += '}';
}

ProgressTextRead ReadLevelProgress(std::string_view text, std::int32_t levelId, std::int32_t itemsCount) {
    ProgressTextRead result;
    // Tested before parsing, since empty text would fail to parse and be reported as Invalid
    // instead of as no record yet.
    if (text.empty()) {
        result.status = ProgressTextStatus::Empty;
        return result;
    }
    // The final false turns exceptions off: malformed text comes back as a discarded value, which
    // is tested next.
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
    // Whatever the object holds is the player's progress: keep every field that can be read and take
    // the rest from a fresh record of the level.
    result.record = LevelProgressData::Create(levelId, std::max(itemsCount, 0));
    ReadFields(j, result.record, result.mended, result.problem);
    // Has to follow ReadFields, which may have replaced the level's `id` and `itemsCount` with
    // stored ones and the arrays with others of another length.
    const std::string fit = FitToLevel(result.record, levelId, std::max(itemsCount, 0));
    if (!fit.empty()) {
        Note(result.problem, fit);
    }
    result.status = result.problem.empty() ? ProgressTextStatus::Valid : ProgressTextStatus::Repaired;
    return result;
}
