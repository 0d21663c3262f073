// The whole catalogue played through headless by the real game, as a player would: each cat dragged into
// sight and tapped, the finish dialog's go button to the next picture, and at the end the lobby with every
// level shown done and none left to offer.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_session.h"
#include "support/test_env.h"

namespace {

using apptest::ExportedEvent;
using apptest::GameSession;

struct Level {
    int id = 0;
    std::string name;  // as the level's events name it: "{id}_{name}"
};

// The shipped catalogue, in order, from the game's settings.
std::vector<Level> Catalogue() {
    const std::filesystem::path assets = PEEKABOO_ASSETS_DIR;
    std::ifstream settings(assets / "Settings" / "GamePlaySettings.json");
    const auto play = nlohmann::json::parse(settings, nullptr, false);
    std::vector<Level> levels;
    if (!play.is_object() || !play.contains("levelsAll")) {
        return levels;
    }
    for (const auto& path : play["levelsAll"]) {
        std::ifstream in(assets / (path.get<std::string>() + ".json"));
        const auto level = nlohmann::json::parse(in, nullptr, false);
        if (level.is_object()) {
            const int id = level.value("id", 0);
            levels.push_back({id, std::to_string(id) + "_" + level.value("name", std::string())});
        }
    }
    return levels;
}

// More finds than any level has cats: a find with nothing left to find does nothing.
constexpr int kFindsPerLevel = 40;

TEST(AllLevels, EveryPictureIsPlayedThroughAndTheLobbyThenShowsEveryLevelDone) {
    const std::vector<Level> levels = Catalogue();
    ASSERT_GE(levels.size(), 2u) << "the catalogue could not be read";
    testsupport::TempDir dir{"peekaboo-all-levels"};
    GameSession session(dir.Path());
    // Half the pixels of the usual screen: the play is the same (script pixels scale), the drawing cheaper.
    session.SetExtraArgs({"--size", "540x960"});

    std::string script = GameSession::FirstLaunch();
    for (std::size_t k = 0; k < levels.size(); ++k) {
        for (int f = 0; f < kFindsPerLevel; ++f) {
            script += "find-hidden\n";
        }
        script += "wait 1.5\nexpect-node FinishDialog\n";
        if (k + 1 == levels.size()) {
            script += "check-texts\nscreenshot " + (dir / "finish_last.png").string() + "\n";
        }
        script += "tap-node GoButton\nwait 2\n";
        if (k == 0) {
            script += "expect-node RateUsDialog\ntap-node MaybeLaterButton\nwait 1\n";  // asked once
        }
    }
    // The catalogue starts again from its first picture; in the lobby nothing is left to offer.
    script += "expect-node GameScreen\ntap-node BackButton\nwait 1\nexpect-node LevelList\n";
    for (int page = 0; page < 4; ++page) {
        script += "expect-node DoneMark\nexpect-no-node NextMark\ncheck-texts\n";
        script += "screenshot " + (dir / ("lobby_" + std::to_string(page) + ".png")).string() + "\n";
        script += "drag 540 1500 540 700 0.3\nwait 1\n";
    }
    script += "quit\n";

    auto r = session.Play(script, 900);
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const std::vector<ExportedEvent> events = session.Events();
    std::vector<std::string> won;
    int finds = 0, misses = 0;
    for (const ExportedEvent& e : events) {
        if (e.event == "level_finish" && e.params["result"] == "win") {
            won.push_back(e.params["level_name"]);
        }
        finds += e.event == "find_item" ? 1 : 0;
        misses += e.event == "missclick" ? 1 : 0;
    }
    std::vector<std::string> expected;
    for (const Level& level : levels) {
        expected.push_back(level.name);
    }
    EXPECT_EQ(won, expected) << "each level won once, in catalogue order";
    EXPECT_GE(finds, static_cast<int>(levels.size()) * 15);
    EXPECT_EQ(misses, 0) << "every tap found a cat";
    for (const Level& level : levels) {
        EXPECT_EQ(session.Stored("level_completed_" + std::to_string(level.id)), "1") << level.name;
    }
    // The last completion led to the first level of the next round.
    EXPECT_EQ(session.Stored("player_level"), std::to_string(levels.size() + 1));
    EXPECT_EQ(session.Stored("player_last_level"), std::to_string(levels.front().id));
}

}  // namespace
