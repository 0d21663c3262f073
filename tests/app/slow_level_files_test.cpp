// A level whose pictures are on their way (as a browser fetches them when a level is played), played in
// the whole game with --slow-files: the wheel loader shows while they come, a dropped try is logged and
// tried again, the level opens once they are here with its finds kept, and the loader's cancel button
// takes the player back to the lobby.

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/key_value_store.h"
#include "run_peekaboo.h"
#include "support/test_env.h"

namespace {

struct SlowLevelFiles : ::testing::Test {
    testsupport::TempDir dir{"peekaboo-slow-files"};

    apptest::RunResult Run(const std::string& script) {
        apptest::WriteText(dir / "s.txt", script);
        return apptest::RunPeekaboo({"--headless", "--data-dir", (dir / "data").string(), "--script",
                                     (dir / "s.txt").string(), "--slow-files", "3"},
                                    dir.Path(), 240);
    }
};

// Consent, then the lobby's third picture (second row, left card), whose pictures are held back.
constexpr const char* kToLevel3 = R"(wait 4.5
tap-node AcceptButton
wait 3.5
tap-node BackButton
wait 1
tap 280 1020
wait 1
expect-node WheelLoader
)";

TEST_F(SlowLevelFiles, TheLoaderShowsUntilTheLevelArrivesAfterADroppedTry) {
    auto r = Run(std::string(kToLevel3) + R"(expect-no-node GameScreen
wait 6
expect-node WheelLoader
wait 16
expect-no-node WheelLoader
expect-node GameScreen
tap-item cat_kitchen_counter1
wait 1
list-items
quit
)");
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("item cat_kitchen_counter1 found"), std::string::npos) << r.out;
    const std::string log = r.out + r.err;
    EXPECT_NE(log.find("FileFetch: 'Levels/Level3/items.png' did not arrive: the connection dropped"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("LevelFiles: the pictures of 'Level3Items' did not arrive"), std::string::npos) << log;
    engine::KeyValueStore store(dir / "data");
    EXPECT_NE(store.GetString("level_progress_data_3", "").find("\"founded\":1"), std::string::npos);
}

TEST_F(SlowLevelFiles, CancelLeavesThePlayerInTheLobbyAndTheLevelOpensWhenPickedAgain) {
    auto r = Run(std::string(kToLevel3) + R"(tap-node CancelButton
wait 1
expect-no-node WheelLoader
expect-node LevelList
tap 280 1020
wait 20
expect-no-node WheelLoader
expect-node GameScreen
quit
)");
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(
        (r.out + r.err).find("LevelFiles: the player stopped waiting for the pictures of 'Level3Items'"),
        std::string::npos);
}

}  // namespace
