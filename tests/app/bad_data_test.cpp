// The real game over a damaged copy of its assets (ENGINE_ASSETS): settings and compiled levels that do
// not agree or cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game_session.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using apptest::GameSession;

// A copy of the game's assets the test may damage, used by the games it starts.
class DamagedAssets {
  public:
    explicit DamagedAssets(const fs::path& where)
        : _root(where / "assets"), _env(engine_root_variable, _root.string()) {
        fs::copy(PEEKABOO_ASSETS_DIR, _root, fs::copy_options::recursive);
    }
    const fs::path& Root() const { return _root; }

  private:
    static constexpr const char* engine_root_variable = "ENGINE_ASSETS";
    fs::path _root;
    testsupport::ScopedEnv _env;
};

// Level 1's settings record says 3 cats; its compiled picture has all of them. The level is played as
// compiled: four finds store a record of the picture's cats and do not end the level.
TEST(BadDataTest, ALevelWhoseSettingsRecordDisagreesWithItsPictureIsPlayedAsCompiled) {
    testsupport::TempDir root("peekaboo-bad-data");
    DamagedAssets assets(root.Path());
    const fs::path record = assets.Root() / "Settings/Levels/Level1.json";
    auto j = nlohmann::json::parse(apptest::ReadText(record));
    const int cats = j["itemsCount"].get<int>();
    ASSERT_GT(cats, 4);
    j["itemsCount"] = 3;
    apptest::WriteText(record, j.dump(2));

    GameSession game(root.Path() / "game");
    auto survey = game.Survey(GameSession::FirstLaunch());
    ASSERT_FALSE(survey.empty());
    ASSERT_EQ(survey.front().size(), static_cast<std::size_t>(cats)) << "the picture's cats";
    auto plan = GameSession::PlanTaps(survey);
    std::vector<std::string> names;
    for (const auto& place : GameSession::Tour()) {
        for (const auto& [name, at] : plan) {
            if (at == place && names.size() < 4) {
                names.push_back(name);
            }
        }
    }
    ASSERT_EQ(names.size(), 4u);
    auto r = game.Play(std::string(GameSession::LaterLaunch()) + GameSession::TapScript(plan, names) +
                       "wait 1.5\nexpect-no-node FinishDialog\nexpect-node GameScreen\nquit\n");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("its settings record names 3 items but its compiled level has " +
                         std::to_string(cats) + "; played as compiled"),
              std::string::npos)
        << r.err;
    auto stored = game.StoredProgress(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["itemsCount"], cats) << stored->dump();
    EXPECT_EQ((*stored)["founded"], 4) << stored->dump();
}

// Broken settings or level data: the player sees the error view instead of a blank or unplayable screen,
// the log names the file and the problem, and the game quits cleanly when asked.
TEST(BadDataTest, BrokenSettingsOrLevelFilesShowTheErrorViewAndNameTheFile) {
    struct Case {
        const char* name;
        const char* file;  // under the assets, rewritten with `text` (removed when null)
        const char* text;
        bool reachesConsent;  // the settings are read, so a first launch asks for consent first
        const char* logged;   // in the error output
    };
    const Case cases[] = {
        {"settings that do not parse", "Settings/GamePlaySettings.json", "{\"class\": \"GamePlaySettings\",",
         false, "Settings/GamePlaySettings.json"},
        {"settings without their catalogue", "Settings/GamePlaySettings.json",
         "{\"class\": \"GamePlaySettings\"}", true, "there is no level to start"},
        {"a level description that is not JSON", "Levels/Level1/level.json", "not json", true,
         "Levels/Level1/level.json"},
        {"a damaged items atlas", "Levels/Level1/items.png", "not a png", true, "items.png' is damaged"},
        {"a missing background pyramid", "Levels/Level1/background/pyramid.json", nullptr, true,
         "background/pyramid.json' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir root("peekaboo-bad-data");
        DamagedAssets assets(root.Path());
        if (c.text != nullptr) {
            apptest::WriteText(assets.Root() / c.file, c.text);
        } else {
            ASSERT_TRUE(fs::remove(assets.Root() / c.file));
        }
        GameSession game(root.Path() / "game");
        const std::string start = c.reachesConsent
                                      ? "wait 4.5\nexpect-node GDPRDialog\ntap-node AcceptButton\nwait 3.5\n"
                                      : "wait 3\n";
        auto r = game.Play(start + "expect-node LoadErrorView\nexpect-no-node GameScreen\nquit\n");
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_NE(r.err.find(c.logged), std::string::npos) << r.err;
    }
}

}  // namespace
