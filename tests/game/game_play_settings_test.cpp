/*
 * Checks the level catalogue in two ways. Some tests fill settings and level objects by hand and
 * try the lookups, the wrapping of level numbers and the level's display name on them. The others
 * have the registry build the settings, from the shipped resource or from inline JSON, cast the
 * record to the settings class and then read both the object and the captured log. The log matters
 * because an unreadable entry does not fail the load: it is dropped and reported, so a damaged
 * catalogue shows up as a shorter list and an error line.
 */
#include "game/game_play_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/settings/settings_registry.h"
#include "engine/base/log.h"

namespace {

using Vant::Games::Core::Settings::SettingsRegistry;

// Sets just the id and the item count and leaves the other fields at their defaults; a second
// entry with the same id can be told apart by its address.
std::shared_ptr<const LevelConfig> Level(std::int32_t id, std::int32_t items = 3) {
    auto level = std::make_shared<LevelConfig>();
    level->id = id;
    level->itemsCount = items;
    return level;
}

TEST(GamePlaySettings, LookupsByIdAndByNumber) {
    GamePlaySettings s;
    // The ids are out of order and differ from the positions, so a lookup that mixed up id and
    // number would return the wrong entry. Id 0 is an ordinary id here, not a mark for "none".
    s.levelsAll = {Level(10), Level(0), Level(7), Level(7, 9)};
    EXPECT_EQ(s.GetLevelConfigByLevelId(7), s.levelsAll[2].get());  // the first of two with one id
    EXPECT_EQ(s.GetLevelConfigByLevelId(0), s.levelsAll[1].get());
    EXPECT_EQ(s.GetLevelConfigByLevelId(8), nullptr);
    // Numbers count from 1, so number 4 is levelsAll[3]. This lookup returns a reference and has
    // no null to give back, which is why a bad number throws while an unknown id yields nullptr.
    EXPECT_EQ(&s.GetLevelConfigByLevelNumber(1), s.levelsAll[0].get());
    EXPECT_EQ(&s.GetLevelConfigByLevelNumber(4), s.levelsAll[3].get());
    for (int bad : {0, 5, -1}) {
        try {
            s.GetLevelConfigByLevelNumber(bad);
            // Reached when nothing was thrown; without it a lookup that accepted a bad number
            // would pass unnoticed.
            ADD_FAILURE() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "Level number " + std::to_string(bad) +
                                                 " is outside 1..4 of GamePlaySettings.levelsAll");
        }
    }
}

TEST(GamePlaySettings, LevelNumbersWrapAroundTheCatalogue) {
    struct Case {
        std::int32_t number;
        std::size_t count;
        std::int32_t entry;
    };
    // The entry is (number - 1) % count + 1: for 45 of 20 that is 44 % 20 + 1 = 5. Numbers below 1
    // do not wrap backwards but give entry 1. The largest int32 gives 2147483646 % 20 + 1 = 7, so
    // the sum must not overflow on the way.
    const Case cases[] = {
        {1, 20, 1},
        {20, 20, 20},
        {21, 20, 1},
        {40, 20, 20},
        {45, 20, 5},
        {41, 20, 1},
        {0, 20, 1},
        {-3, 20, 1},
        {1, 1, 1},
        {9, 1, 1},
        {std::numeric_limits<std::int32_t>::max(), 20, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GamePlaySettings::WrapLevelNumber(c.number, c.count), c.entry)
            << c.number << " of " << c.count;
    }
    // An empty catalogue has no entry to wrap to, and the remainder by 0 is undefined, so a count
    // of 0 has to be refused.
    EXPECT_THROW(GamePlaySettings::WrapLevelNumber(1, 0), std::logic_error);
}

TEST(GamePlaySettings, LevelNameIsIdAndName) {
    LevelConfig level;
    level.id = 12;
    level.name = "kitchen";
    EXPECT_EQ(level.LevelName(), "12_kitchen");
}

TEST(GamePlaySettings, ShippedCatalogueLoads) {
    engine::ScopedLogCapture logs;
    auto record = SettingsRegistry::Load(GamePlaySettings::RESOURCE_PATH, "GamePlaySettings");
    // The cast gives null both for a failed load and for a record of another class, so one
    // assertion covers the two. The pointer is borrowed from record and must not outlive it.
    auto* s = dynamic_cast<GamePlaySettings*>(record.get());
    ASSERT_NE(s, nullptr) << testing::PrintToString(logs.Lines());
    EXPECT_TRUE(logs.Lines().empty()) << testing::PrintToString(logs.Lines());
    ASSERT_GE(s->levelsAll.size(), 3u);
    ASSERT_GE(s->gradientsAll.size(), 2u);
    // A fresh install starts on the stored default level id 1, so the catalogue must have it.
    ASSERT_NE(s->GetLevelConfigByLevelId(1), nullptr);
    for (const auto& level : s->levelsAll) {
        EXPECT_GT(level->itemsCount, 0) << level->LevelName();
        EXPECT_FALSE(level->itemsTemplate.empty()) << level->LevelName();
        EXPECT_FALSE(level->backgroundTemplate.empty()) << level->LevelName();
        // The lookup returns the first level with an id, so a later duplicate would get another
        // level's address back and fail here.
        EXPECT_EQ(s->GetLevelConfigByLevelId(level->id), level.get()) << "ids are unique";
    }
    const LevelConfig& first = *s->levelsAll[0];
    EXPECT_EQ(first.LevelName(), "1_garden");
    // The level records are compiled from assets/Levels/*.svg: each level hides 15 to 30 cats in a picture
    // wide enough for a portrait phone to pan across, and every level has a background gradient.
    EXPECT_GE(s->levelsAll.size(), 12u);
    EXPECT_GE(s->gradientsAll.size(), s->levelsAll.size());
    for (const auto& level : s->levelsAll) {
        EXPECT_GE(level->itemsCount, 15) << level->LevelName();
        EXPECT_LE(level->itemsCount, 30) << level->LevelName();
        // 1080 / 1920 is 0.5625, so a picture 40 units high must be at least 22.5 wide.
        EXPECT_GE(level->imageSize.x, level->imageSize.y * 1080.0f / 1920.0f) << level->LevelName();
    }
    // The first gradient runs from its first key's colour to its last.
    const engine::Gradient& g = s->gradientsAll[0]->Gradient;
    engine::Color start, end;
    ASSERT_TRUE(engine::Color::FromHex("#F7D9E3", start));
    ASSERT_TRUE(engine::Color::FromHex("#C9D7F8", end));
    EXPECT_EQ(g.Evaluate(0), start);
    EXPECT_EQ(g.Evaluate(1), end);
}

TEST(GamePlaySettings, ReadsInlineRecordsAndLeavesOutUnreadableEntries) {
    engine::ScopedLogCapture logs;
    auto json = nlohmann::json::parse(R"({
        "class": "GamePlaySettings",
        "levelsAll": [
            {"id": 3, "name": "hall", "itemsCount": 4, "itemsColor": "#FF000080", "imageSize": [2, 3]},
            "Settings/Levels/NoSuchLevel",
            {"id": 4, "itemsCount": -1},
            {"id": 5, "itemsColor": [1, 2]},
            42,
            {"id": 3, "itemsCount": 2}
        ],
        "gradientsAll": [
            {"Id": 9, "Gradient": {"mode": "Fixed", "colorKeys": [{"color": [0, 0, 1], "time": 0.5}]}},
            {"Id": 10, "Gradient": {"mode": "Sideways"}}
        ],
        "helpsCountOnStart": 3,
        "disableErrorTapTime": 0.25
    })");
    auto record = SettingsRegistry::Read(json, "test", "GamePlaySettings");
    auto* s = dynamic_cast<GamePlaySettings*>(record.get());
    ASSERT_NE(s, nullptr) << testing::PrintToString(logs.Lines());
    // The first and the last entry survive. The last repeats id 3, which is reported but does not
    // remove it.
    ASSERT_EQ(s->levelsAll.size(), 2u);
    EXPECT_EQ(s->levelsAll[0]->LevelName(), "3_hall");
    // The last two hex digits are the alpha: 80 is 128 of 255. Below, two numbers for imageSize
    // leave z at 0.
    EXPECT_EQ(s->levelsAll[0]->itemsColor, engine::Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(s->levelsAll[0]->imageSize, engine::Vector3(2, 3, 0));
    ASSERT_EQ(s->gradientsAll.size(), 1u);
    EXPECT_EQ(s->gradientsAll[0]->Id, 9);
    EXPECT_EQ(s->gradientsAll[0]->Gradient.Mode(), engine::GradientMode::Fixed);
    EXPECT_EQ(s->helpsCountOnStart, 3);
    EXPECT_EQ(s->disableErrorTapTime, 0.25f);
    // Absent from the JSON, so this is the default of the class.
    EXPECT_EQ(s->helpsCountOnFinish, 1);

    const auto errors = logs.Lines(engine::LogLevel::Error);
    // An index in these messages is the position in the JSON list, not in the resulting vector:
    // entry 4 is the bare 42, though just two levels are kept.
    for (const char* line : {
             "GamePlaySettings: levelsAll entry 'Settings/Levels/NoSuchLevel' is not a readable LevelConfig; "
             "it "
             "is left out",
             "Settings record 'GamePlaySettings.levelsAll[2]' does not fit class 'LevelConfig': itemsCount "
             "-1 is "
             "outside 0..10000",
             "Settings record 'GamePlaySettings.levelsAll[3]' does not fit class 'LevelConfig': itemsColor "
             "is not "
             "a colour: a hex text or 3 or 4 numbers",
             "GamePlaySettings: levelsAll entry 'GamePlaySettings.levelsAll[4]' is not a readable "
             "LevelConfig; it "
             "is left out",
             "Settings record 'GamePlaySettings.gradientsAll[1]' does not fit class 'LevelGradientConfig': "
             "Gradient.mode is not \"Blend\" or \"Fixed\"",
         }) {
        EXPECT_TRUE(logs.Contains(line)) << line << "\n" << testing::PrintToString(errors);
    }
    EXPECT_TRUE(logs.Contains(
        "GamePlaySettings: level id 3 is used by more than one level; the first one is played"));
}

}  // namespace
