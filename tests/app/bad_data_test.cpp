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

// Level 1's settings record says 3 cats; its compiled picture has 16. The level is played as compiled:
// four finds store a record of 16 cats and do not end the level.
TEST(BadDataTest, ALevelWhoseSettingsRecordDisagreesWithItsPictureIsPlayedAsCompiled) {
    testsupport::TempDir root("peekaboo-bad-data");
    DamagedAssets assets(root.Path());
    const fs::path record = assets.Root() / "Settings/Levels/Level1.json";
    auto j = nlohmann::json::parse(apptest::ReadText(record));
    ASSERT_EQ(j["itemsCount"], 16);
    j["itemsCount"] = 3;
    apptest::WriteText(record, j.dump(2));

    GameSession game(root.Path() / "game");
    auto survey = game.Survey(GameSession::FirstLaunch());
    ASSERT_FALSE(survey.empty());
    ASSERT_EQ(survey.front().size(), 16u) << "the picture's cats";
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
    EXPECT_NE(r.err.find("its settings record names 3 items but its compiled level has 16; played as "
                         "compiled"),
              std::string::npos)
        << r.err;
    auto stored = game.StoredProgress(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["itemsCount"], 16) << stored->dump();
    EXPECT_EQ((*stored)["founded"], 4) << stored->dump();
}

}  // namespace
