/*
 * Checks how a level's progress record is created, written as JSON and read back, including what
 * the reader rescues from damaged text or from text written for a level of another size. The tests
 * share one sample record and its exact text, and many faulty inputs are that text with one field
 * replaced or erased. A read yields a status, a record, a list of mended fields and a problem
 * text, which are compared with fixed strings, so rewording a message fails here too.
 */
#include "game/level_progress_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// sequence holds the found ids in front and 0 for each free slot, so [2,3,0] has to go with
// founded 2; another count would make the reader repair the record instead of accepting it. The
// fields not set here keep Create's values.
LevelProgressData Example() {
    LevelProgressData r = LevelProgressData::Create(7, 3);
    r.sequence = {2, 3, 0};
    r.founded = 2;
    r.time = 41;
    r.lastFoundedTime = 33;
    r.hintShowUse = 1;
    return r;
}

// Has to match Example() character for character, including the fields it leaves alone: zeros in
// progress, true for isPreviewDirty and 1 for completedCount. With() searches this text, so no
// space may stand between a name and its colon.
const char* const EXAMPLE_TEXT =
    R"({"id":7,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":true,)"
    R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})";

// Compares whole strings rather than parsed values, so a changed field order or an added space
// fails even though a JSON parser would accept it.
TEST(LevelProgressData, StoredTextIsExact) {
    EXPECT_EQ(Example().ToJson(), EXAMPLE_TEXT);
    LevelProgressData empty = LevelProgressData::Create(12, 0);
    empty.isPreviewDirty = false;
    empty.time = -5;
    EXPECT_EQ(empty.ToJson(),
              R"({"id":12,"progress":[],"sequence":[],"itemsCount":0,"founded":0,"isPreviewDirty":false,)"
              R"("completedCount":1,"time":-5,"lastFoundedTime":0,"hintShowUse":0})");
}

TEST(LevelProgressData, NewRecordHasZeroArraysOfTheLevelsSize) {
    LevelProgressData r = LevelProgressData::Create(4, 5);
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.itemsCount, 5);
    EXPECT_EQ(r.progress, std::vector<std::int32_t>(5, 0));
    EXPECT_EQ(r.sequence, std::vector<std::int32_t>(5, 0));
    EXPECT_EQ(r.founded, 0);
    EXPECT_TRUE(r.isPreviewDirty);
    EXPECT_EQ(r.completedCount, 1);
    EXPECT_EQ(r.time + r.lastFoundedTime + r.hintShowUse, 0);
    EXPECT_EQ(LevelProgressData::Create(4, -3).itemsCount, 0);
}

// With zero items both derived values are 0 and the level is not completed, even for 0 of 0, where
// the two counts are equal.
TEST(LevelProgressData, DerivedValues) {
    struct Case {
        std::int32_t founded, items;
        float fraction, percents;
        bool completed;
    };
    // The percentage is cut, not rounded, to one decimal: 2 of 3 is 66.66... and gives 66.6, 1 of
    // 7 is 14.28... and gives 14.2. Cutting must not lose a step to float error, so 7 of 10 has to
    // stay 70.0 and not become 69.9.
    const Case cases[] = {
        {0, 3, 0.0f, 0.0f, false},         {1, 3, 1.0f / 3, 33.3f, false}, {2, 3, 2.0f / 3, 66.6f, false},
        {3, 3, 1.0f, 100.0f, true},        {3, 10, 0.3f, 30.0f, false},    {7, 10, 0.7f, 70.0f, false},
        {0, 0, 0.0f, 0.0f, false},         {2, 0, 0.0f, 0.0f, false},      {1, 7, 1.0f / 7, 14.2f, false},
        {999, 1000, 0.999f, 99.9f, false},
    };
    for (const auto& c : cases) {
        LevelProgressData r = LevelProgressData::Create(1, c.items);
        r.founded = c.founded;
        EXPECT_FLOAT_EQ(r.GetProgress01(), c.fraction) << c.founded << "/" << c.items;
        EXPECT_FLOAT_EQ(r.GetProgressIntPercents(), c.percents) << c.founded << "/" << c.items;
        EXPECT_EQ(r.IsCompleted(), c.completed) << c.founded << "/" << c.items;
    }
}

TEST(LevelProgressData, ReaderTakesBackWhatWasWritten) {
    // The last two arguments are the level's own id and item count, against which the stored ones
    // are checked.
    ProgressTextRead read = ReadLevelProgress(EXAMPLE_TEXT, 7, 3);
    EXPECT_EQ(read.status, ProgressTextStatus::Valid) << read.problem;
    EXPECT_EQ(read.record, Example());
    EXPECT_TRUE(read.problem.empty());
    // Field order and whitespace do not matter to the reader, unknown fields are ignored.
    read = ReadLevelProgress(R"( {"hintShowUse":1, "lastFoundedTime":33,"time":41,"completedCount":1,)"
                             R"("isPreviewDirty":true,"founded":2,"itemsCount":3,"sequence":[2,3,0],)"
                             R"("progress":[0,0,0],"id":7,"extra":[1]})"
                             "\n",
                             7, 3);
    EXPECT_EQ(read.status, ProgressTextStatus::Valid) << read.problem;
    EXPECT_EQ(read.record, Example());
    // Empty text has its own status, so a caller can tell no text from damaged text.
    EXPECT_EQ(ReadLevelProgress("", 7, 3).status, ProgressTextStatus::Empty);
}

// Text of the example record with one field's value replaced.
std::string With(const std::string& field, const std::string& value) {
    // field must be a name that EXAMPLE_TEXT holds. value is pasted in as raw JSON, so a string
    // has to bring its own quotes.
    std::string text = EXAMPLE_TEXT;
    const std::string start = "\"" + field + "\":";
    auto at = text.find(start) + start.size();
    auto end = at;
    // depth counts open square brackets, so commas inside an array do not end the value. For
    // sequence the scan passes [2,3,0], is back at depth 0 after the closing bracket and stops at
    // the next comma; for hintShowUse, the last field, it stops at the closing brace.
    int depth = 0;
    while (end < text.size() && (depth > 0 || (text[end] != ',' && text[end] != '}'))) {
        depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
        ++end;
    }
    return text.replace(at, end - at, value);
}

TEST(LevelProgressData, TextThatIsNotAnObjectIsInvalid) {
    struct Case {
        std::string text;
        std::string problem;
    };
    // The text with a zero byte is given its length, 9, because a string built from a plain
    // pointer would end at that byte. Three spaces count as Invalid, not Empty. Well-formed JSON
    // of another kind gets a different problem text from malformed JSON.
    const Case cases[] = {
        {"{", "it is not valid JSON"},
        {"not json", "it is not valid JSON"},
        {std::string("{\"id\":7\0}", 9), "it is not valid JSON"},
        {"\xff\xfe", "it is not valid JSON"},
        {"   ", "it is not valid JSON"},
        {"[1,2,3]", "it is not a JSON object"},
        {"7", "it is not a JSON object"},
        {"null", "it is not a JSON object"},
        {R"("level")", "it is not a JSON object"},
    };
    for (const auto& c : cases) {
        ProgressTextRead read = ReadLevelProgress(c.text, 7, 3);
        EXPECT_EQ(read.status, ProgressTextStatus::Invalid) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
    }
}

// A record whose every field differs from a fresh one, so that a field taken from a fresh record shows.
const char* const FULL_TEXT =
    R"({"id":7,"progress":[1,0,1],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":false,)"
    R"("completedCount":2,"time":41,"lastFoundedTime":33,"hintShowUse":1})";

// Changes the three fields that Example() leaves at Create's values, so that a wrong reset of one
// of them shows in a comparison.
LevelProgressData Full() {
    LevelProgressData r = Example();
    r.progress = {1, 0, 1};
    r.isPreviewDirty = false;
    r.completedCount = 2;
    return r;
}

TEST(LevelProgressData, RecordMissingAFieldKeepsTheOtherNine) {
    // Makes sure text and record agree before the loop relies on them; otherwise the cases below
    // would fail for reasons unrelated to the missing field.
    ASSERT_EQ(ReadLevelProgress(FULL_TEXT, 7, 3).record, Full());
    const LevelProgressData fresh = LevelProgressData::Create(7, 3);
    struct Case {
        const char* field;
        // Edits a copy of Full() into the record expected without the field. The lambdas capture
        // nothing, which lets them convert to a plain function pointer.
        void (*expect)(LevelProgressData& r, const LevelProgressData& fresh);
    };
    // The fresh record has the same id 7 and count 3 as the text, so losing id or itemsCount
    // leaves the record unchanged and shows only in status, mended and problem.
    const Case cases[] = {
        {"id", [](LevelProgressData& r, const LevelProgressData& f) { r.id = f.id; }},
        {"progress", [](LevelProgressData& r, const LevelProgressData& f) { r.progress = f.progress; }},
        // Without the found ids the count has nothing to agree with: it is repaired to none found.
        {"sequence",
         [](LevelProgressData& r, const LevelProgressData& f) {
             r.sequence = f.sequence;
             r.founded = 0;
         }},
        {"itemsCount", [](LevelProgressData& r, const LevelProgressData& f) { r.itemsCount = f.itemsCount; }},
        // The count follows from the found ids, so nothing is lost.
        {"founded", [](LevelProgressData&, const LevelProgressData&) {}},
        {"isPreviewDirty",
         [](LevelProgressData& r, const LevelProgressData& f) { r.isPreviewDirty = f.isPreviewDirty; }},
        {"completedCount",
         [](LevelProgressData& r, const LevelProgressData& f) { r.completedCount = f.completedCount; }},
        {"time", [](LevelProgressData& r, const LevelProgressData& f) { r.time = f.time; }},
        {"lastFoundedTime",
         [](LevelProgressData& r, const LevelProgressData& f) { r.lastFoundedTime = f.lastFoundedTime; }},
        {"hintShowUse",
         [](LevelProgressData& r, const LevelProgressData& f) { r.hintShowUse = f.hintShowUse; }},
    };
    for (const auto& c : cases) {
        nlohmann::json j = nlohmann::json::parse(FULL_TEXT);
        j.erase(c.field);
        ProgressTextRead read = ReadLevelProgress(j.dump(), 7, 3);
        ASSERT_EQ(read.status, ProgressTextStatus::Repaired) << c.field;
        LevelProgressData expected = Full();
        c.expect(expected, fresh);
        EXPECT_EQ(read.record, expected) << c.field << ": " << read.record.ToJson();
        // Without sequence, founded changes as well but is not listed: mended names fields that
        // could not be read as stored, not those that merely disagreed with others.
        EXPECT_EQ(read.mended, std::vector<std::string>{c.field}) << c.field;
        EXPECT_NE(read.problem.find(std::string("no '") + c.field + "'"), std::string::npos) << read.problem;
    }
    // Nothing readable at all: every field from a fresh record.
    ProgressTextRead read = ReadLevelProgress("{}", 7, 3);
    EXPECT_EQ(read.status, ProgressTextStatus::Repaired);
    EXPECT_EQ(read.record, fresh);
    EXPECT_EQ(read.mended.size(), 10u);
}

// Fractions are cut toward zero, 41.9 to 41 and -33.7 to -33, and even a lossless 300.0 counts as
// mended. A number outside 32 bits is not clamped: 2147483648 is unreadable, so time becomes the
// fresh 0.
TEST(LevelProgressData, FieldsOfAnotherKindAreReadWhereTheyCanBe) {
    struct Case {
        std::string text;
        std::string json;  // of the record read
        std::vector<std::string> mended;
        std::string problem;
    };
    // Where the fresh value equals the example's, as with completedCount 1, the expected record is
    // EXAMPLE_TEXT itself, and the repair shows in the list and the problem text. Several problems
    // are joined by semicolons.
    const Case cases[] = {
        {With("time", "300.0"), With("time", "300"), {"time"}, "'time' 300.0 read as 300"},
        {With("time", "41.9"), With("time", "41"), {"time"}, "'time' 41.9 read as 41"},
        {With("lastFoundedTime", "-33.7"),
         With("lastFoundedTime", "-33"),
         {"lastFoundedTime"},
         "'lastFoundedTime' -33.7 read as -33"},
        {With("isPreviewDirty", "1"), EXAMPLE_TEXT, {"isPreviewDirty"}, "'isPreviewDirty' 1 read as true"},
        {With("isPreviewDirty", "0"),
         With("isPreviewDirty", "false"),
         {"isPreviewDirty"},
         "'isPreviewDirty' 0 read as false"},
        // Unreadable values come from a fresh record.
        {With("isPreviewDirty", "2"),
         EXAMPLE_TEXT,
         {"isPreviewDirty"},
         "'isPreviewDirty' is not true or false"},
        {With("hintShowUse", R"("1")"),
         With("hintShowUse", "0"),
         {"hintShowUse"},
         "'hintShowUse' is not a 32-bit integer"},
        {With("time", "2147483648"), With("time", "0"), {"time"}, "'time' is not a 32-bit integer"},
        {With("time", "-2147483649.0"), With("time", "0"), {"time"}, "'time' is not a 32-bit integer"},
        {With("time", "null"), With("time", "0"), {"time"}, "'time' is not a 32-bit integer"},
        {With("completedCount", "[1]"),
         EXAMPLE_TEXT,
         {"completedCount"},
         "'completedCount' is not a 32-bit integer"},
        {With("progress", "{}"), EXAMPLE_TEXT, {"progress"}, "'progress' is not an array"},
        // Entries are read one by one: an unreadable one is a free slot, the others stay found.
        {With("sequence", R"([2,"3",0])"),
         R"({"id":7,"progress":[0,0,0],"sequence":[2,0,0],"itemsCount":3,"founded":1,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":41,"lastFoundedTime":33,"hintShowUse":1})",
         {"sequence"},
         "'sequence' entry 1 is not a 32-bit integer; founded 2 does not agree with 1 found items"},
        {With("sequence", "[2.0,3.5,0]"),
         EXAMPLE_TEXT,
         {"sequence"},
         "'sequence' entry 0 2.0 read as 2; 'sequence' entry 1 3.5 read as 3"},
        // Two faults, one list.
        {R"({"id":7.0,"progress":[0,0,0],"sequence":[2,3,0],"itemsCount":3,"founded":2,"isPreviewDirty":true,)"
         R"("completedCount":1,"time":41.0,"lastFoundedTime":33,"hintShowUse":1})",
         EXAMPLE_TEXT,
         {"id", "time"},
         "'id' 7.0 read as 7; 'time' 41.0 read as 41"},
    };
    for (const auto& c : cases) {
        ProgressTextRead read = ReadLevelProgress(c.text, 7, 3);
        ASSERT_EQ(read.status, ProgressTextStatus::Repaired) << c.text;
        EXPECT_EQ(read.record.ToJson(), c.json) << c.text;
        EXPECT_EQ(read.mended, c.mended) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
        // A repaired record has to be consistent in itself, or it would be mended again at the
        // next read.
        EXPECT_EQ(ReadLevelProgress(read.record.ToJson(), 7, 3).status, ProgressTextStatus::Valid);
    }
    // The extremes of the range are still integers of the record.
    EXPECT_EQ(ReadLevelProgress(With("time", "2147483647"), 7, 3).status, ProgressTextStatus::Valid);
    EXPECT_EQ(ReadLevelProgress(With("time", "-2147483648"), 7, 3).record.time, -2147483648LL);
}

// The level's id and item count win over the stored ones. Ids outside 1 to the item count and
// repeats are dropped, the rest move to the front in their order, zeros fill the free slots, and
// founded becomes the number of ids left. For [2,9,0] with three items that gives [2,0,0] and
// founded 1.
TEST(LevelProgressData, RecordThatDoesNotFitItsLevelIsRepaired) {
    struct Case {
        std::string text;
        std::int32_t items;
        std::string expectedSequence;  // of the repaired record
        std::int32_t expectedFounded;
        std::string problem;
    };
    // In the last case seven entries meet three items: the first 3, 2 and 1 stay in that order,
    // the later repeats go, and founded rises from 2 to 3. Problems with counts and sizes are
    // reported before those with ids, and founded comes last.
    const Case cases[] = {
        {With("founded", "5"), 3, "[2,3,0]", 2, "founded 5 does not agree with 2 found items"},
        {With("founded", "-1"), 3, "[2,3,0]", 2, "founded -1 does not agree with 2 found items"},
        {With("founded", "1"), 3, "[2,3,0]", 2, "founded 1 does not agree with 2 found items"},
        {With("sequence", "[2,3]"), 3, "[2,3,0]", 2, "sequence has 2 entries"},
        {With("sequence", "[2,3,0,0,0]"), 3, "[2,3,0]", 2, "sequence has 5 entries"},
        {With("sequence", "[2,9,0]"), 3, "[2,0,0]", 1,
         "sequence holds ids outside 1..3; founded 2 does not agree with 1 found items"},
        {With("sequence", "[2,-3,0]"), 3, "[2,0,0]", 1,
         "sequence holds ids outside 1..3; founded 2 does not agree with 1 found items"},
        {With("sequence", "[2,2,0]"), 3, "[2,0,0]", 1,
         "sequence repeats ids; founded 2 does not agree with 1 found items"},
        {With("sequence", "[0,2,3]"), 3, "[2,3,0]", 2, "sequence has free slots before found ids"},
        {With("progress", "[0,0,0,0]"), 3, "[2,3,0]", 2, "progress has 4 entries"},
        {With("itemsCount", "4"), 3, "[2,3,0]", 2, "itemsCount 4 is not the level's 3"},
        {With("id", "3"), 3, "[2,3,0]", 2, "id 3 is not the level's id 7"},
        // The level has lost items since the record was written: the ones that still exist stay found.
        {EXAMPLE_TEXT, 2, "[2,0]", 1,
         "itemsCount 3 is not the level's 2; progress has 3 entries; sequence has 3 entries; sequence holds "
         "ids "
         "outside 1..2; founded 2 does not agree with 1 found items"},
        // ... or gained some.
        {EXAMPLE_TEXT, 4, "[2,3,0,0]", 2,
         "itemsCount 3 is not the level's 4; progress has 3 entries; sequence has 3 entries"},
        {With("sequence", "[3,2,1,3,1,2,0]"), 3, "[3,2,1]", 3,
         "sequence has 7 entries; sequence repeats ids; founded 2 does not agree with 3 found items"},
    };
    for (const auto& c : cases) {
        ProgressTextRead read = ReadLevelProgress(c.text, 7, c.items);
        ASSERT_EQ(read.status, ProgressTextStatus::Repaired) << c.text;
        EXPECT_EQ(read.problem, c.problem) << c.text;
        const LevelProgressData& r = read.record;
        EXPECT_EQ(r.id, 7);
        EXPECT_EQ(r.itemsCount, c.items);
        EXPECT_EQ(r.progress.size(), static_cast<std::size_t>(c.items)) << c.text;
        EXPECT_EQ(r.founded, c.expectedFounded) << c.text;
        std::string json = r.ToJson();
        EXPECT_NE(json.find(R"("sequence":)" + c.expectedSequence + ","), std::string::npos) << json;
        // What is kept besides is the stored record's.
        EXPECT_EQ(r.time, 41);
        EXPECT_EQ(r.lastFoundedTime, 33);
        EXPECT_EQ(r.hintShowUse, 1);
        // The repaired record reads back as it is.
        EXPECT_EQ(ReadLevelProgress(json, 7, c.items).status, ProgressTextStatus::Valid) << json;
    }
}

}  // namespace
