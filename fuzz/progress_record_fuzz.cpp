// Arbitrary bytes as the stored progress text of levels of a few sizes: the reader must never crash, and
// whatever it accepts must fit the level, any JSON object is accepted, and read back unchanged from its own
// stored form.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/level_progress_data.h"

namespace {

// Reads the same text as the progress of one level id with several item counts and branches on the
// status of each read. Valid and repaired records share one path: CheckFits tests the record
// against the level, then its ToJson text goes through the reader again and must give the same
// record and the same text. A broken condition prints its message and aborts, so code after a
// Require can rely on what it tested.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "progress record invariant broken: %s\n", what);
        std::abort();
    }
}

// The sequence must be a run of distinct found ids followed by zeros. With 3 items and founded 2,
// {3, 1, 0} passes, while {3, 0, 1} fails at its second slot. The size checks come first because
// the loop indexes sequence up to items.
void CheckFits(const LevelProgressData& r, std::int32_t levelId, std::int32_t items) {
    const auto size = static_cast<std::size_t>(items);
    Require(r.id == levelId, "id is the level's");
    Require(r.itemsCount == items, "itemsCount is the level's");
    Require(r.progress.size() == size, "progress has itemsCount entries");
    Require(r.sequence.size() == size, "sequence has itemsCount entries");
    Require(r.founded >= 0 && r.founded <= items, "founded within 0..itemsCount");
    // Ids start at 1 and index the vector directly, so 8 items need nine places and place 0 stays
    // unused.
    std::vector<bool> seen(size + 1, false);
    for (std::size_t k = 0; k < size; ++k) {
        const std::int32_t v = r.sequence[k];
        if (k < static_cast<std::size_t>(r.founded)) {
            // Must run before v is used as an index into seen, which does no bounds check of its
            // own.
            Require(v >= 1 && v <= items, "found ids within 1..itemsCount");
            Require(!seen[static_cast<std::size_t>(v)], "found ids distinct");
            seen[static_cast<std::size_t>(v)] = true;
        } else {
            Require(v == 0, "slots from founded on are free");
        }
    }
    const float fraction = r.GetProgress01();
    const float percents = r.GetProgressIntPercents();
    // A NaN fails both comparisons, so a plain 0/0 for a level without items would be caught here.
    Require(fraction >= 0.0f && fraction <= 1.0f, "progress fraction within 0..1");
    Require(percents >= 0.0f && percents <= 100.0f, "percents within 0..100");
    // A level with no items must report not completed, even though its founded equals its item
    // count.
    Require(r.IsCompleted() == (items > 0 && r.founded == items), "completed when all are found");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::int32_t levelId = 7;
    for (std::int32_t items : {0, 1, 3, 8}) {
        const ProgressTextRead read = ReadLevelProgress(text, levelId, items);
        switch (read.status) {
            case ProgressTextStatus::Empty:
                Require(text.empty(), "only empty text is no record");
                break;
            // The messages are compared word for word, so rewording them in the reader means
            // changing them here as well.
            case ProgressTextStatus::Invalid:
                // Any JSON object is the player's progress and is mended, never replaced.
                Require(read.problem == "it is not valid JSON" || read.problem == "it is not a JSON object",
                        "only text that is not a JSON object is invalid");
                break;
            case ProgressTextStatus::Repaired:
                Require(!read.problem.empty(), "a repair says what it changed");
                Require(read.mended.size() <= 10, "at most the ten fields are mended");
                [[fallthrough]];
            case ProgressTextStatus::Valid: {
                // Only constrains the Valid status; a repaired record passes through the first
                // half of the condition.
                Require(read.status == ProgressTextStatus::Repaired || read.mended.empty(),
                        "a valid record needed no mending");
                CheckFits(read.record, levelId, items);
                const std::string stored = read.record.ToJson();
                const ProgressTextRead again = ReadLevelProgress(stored, levelId, items);
                // Repaired is not accepted on this second read, so one round of mending has to
                // leave nothing more to mend.
                Require(again.status == ProgressTextStatus::Valid, "the stored form reads back as valid");
                Require(again.record == read.record, "the stored form reads back unchanged");
                Require(again.record.ToJson() == stored, "the stored form is stable");
                break;
            }
        }
    }
    return 0;
}
