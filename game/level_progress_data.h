#pragma once
// The progress of one level and its stored form: one compact JSON object with the ten fields in
// declaration order, e.g.
//   {"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":true,
//    "completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1}
//
// The reader depends only on the standard library and nlohmann/json so that it can be fuzzed on its own:
// stored text is outside input and must never crash a level start.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LevelProgressData {
    std::int32_t id = 0;
    std::vector<std::int32_t> progress;  // per item: 1 = found (written only by developer commands)
    std::vector<std::int32_t> sequence;  // ids (1-based) of the found items in finding order; 0 = unused
    std::int32_t itemsCount = 0;
    std::int32_t founded = 0;  // found so far, and the next free slot of `sequence`
    bool isPreviewDirty = true;
    std::int32_t completedCount = 1;
    std::int32_t time = 0;             // seconds on this level with the game screen open
    std::int32_t lastFoundedTime = 0;  // `time` when the last item was found
    std::int32_t hintShowUse = 0;

    // A record as a level without progress has it: zero arrays of `itemsCount` entries.
    static LevelProgressData Create(std::int32_t levelId, std::int32_t itemsCount);

    float GetProgress01() const;
    // Percent with one decimal, truncated: 2 of 3 gives 66.6.
    float GetProgressIntPercents() const;
    bool IsCompleted() const;

    std::string ToJson() const;
    // The same text into `out` (its old contents replaced): a caller that keeps `out` saves without
    // allocating once it has grown.
    void WriteJson(std::string& out) const;

    bool operator==(const LevelProgressData&) const = default;
};

enum class ProgressTextStatus {
    Empty,     // no record stored yet
    Invalid,   // not JSON, or not a JSON object: treat as no record
    Repaired,  // a record that was not whole or did not fit its level, mended
    Valid,
};

struct ProgressTextRead {
    ProgressTextStatus status = ProgressTextStatus::Empty;
    LevelProgressData record;  // meaningful when Repaired or Valid
    std::string problem;       // why it is Invalid, or what was repaired
    // The fields that were missing, unreadable (taken from a fresh record) or read from another kind
    // (300.0 as 300, 1 as true), in field order. Empty when the stored record was whole.
    std::vector<std::string> mended;
};

// Reads stored text as the record of the level `levelId` with `itemsCount` items. Any JSON object is the
// player's progress, so nothing readable is dropped: a number where an integer belongs rounds toward zero,
// 0/1 reads as a boolean, an array entry that cannot be read is 0, and a field that is missing or cannot
// be read takes a fresh record's value. A record that does not fit the level is then repaired conservatively:
// `id` and `itemsCount` become the level's, the arrays get `itemsCount` entries, `sequence` keeps the
// distinct ids within 1..itemsCount in their order (packed to the front) and `founded` becomes their number.
// Other fields are kept as stored.
ProgressTextRead ReadLevelProgress(std::string_view text, std::int32_t levelId, std::int32_t itemsCount);
