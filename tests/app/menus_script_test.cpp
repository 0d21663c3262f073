// The menus in the whole game, driven by scripted play through the real touch layer: back to the lobby,
// scroll, pick a level and play it; turn the music off in the lobby's settings and find it off after a
// restart.

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/key_value_store.h"
#include "run_peekaboo.h"
#include "support/test_env.h"

namespace {

struct MenusScript : ::testing::Test {
    // GoogleTest builds a fresh fixture for each test, so tests don't share a folder, but two Run
    // calls in one test do: what the first game stored is there for the second.
    testsupport::TempDir dir{"peekaboo-menus"};

    // Overwrites the script file and plays it in a new process on the same data folder, so a
    // second call within a test acts as a restart. A game still running after 240 seconds is
    // killed and reports exit status -1.
    apptest::RunResult Run(const std::string& script) {
        apptest::WriteText(dir / "s.txt", script);
        return apptest::RunPeekaboo(
            {"--headless", "--data-dir", (dir / "data").string(), "--script", (dir / "s.txt").string()},
            dir.Path(), 240);
    }
    // Reads the store from disk after Run has returned. A key that was not stored gives an empty
    // string.
    std::string Stored(const std::string& key) {
        engine::KeyValueStore store(dir / "data");
        return store.GetString(key, "");
    }
};

TEST_F(MenusScript, BackToTheLobbyScrollPickALevelAndPlayIt) {
    // One drag up is followed by two drags down, so the list is back at its top before the fixed
    // tap. There the second row spans 760 to 1280, with its middle at 1020.
    auto r = Run(R"(wait 4
tap-node AcceptButton
wait 3
tap-node BackButton
wait 1
expect-node LevelList
expect-no-node BackButton
# a drag over the list scrolls it down and back up and taps nothing
drag 540 1500 540 700 0.3
wait 1
drag 540 700 540 1500 0.3
wait 1
drag 540 700 540 1500 0.3
wait 1
expect-node LevelList
# the third picture: second row, left card (rows 520 high under a 240 high header)
tap 280 1020
wait 2
expect-no-node LevelList
expect-node BackButton
tap-item cat_kitchen_counter1
wait 1
list-items
quit
)");
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("item cat_kitchen_counter1 found"), std::string::npos) << r.out;
    EXPECT_NE(Stored("level_progress_data_3").find("\"founded\":1"), std::string::npos)
        << Stored("level_progress_data_3");
}

TEST_F(MenusScript, MusicTurnedOffInTheLobbysSettingsStaysOffAfterARestart) {
    auto first = Run(R"(wait 4
tap-node AcceptButton
wait 3
tap-node BackButton
wait 1
tap-node SettingsButton
wait 1
expect-node MusicRow
tap-node MusicRow
wait 0.5
tap-node CloseButton
wait 1
expect-no-node MusicRow
quit
)");
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_NE(Stored("game_options").find("\"Music\":false"), std::string::npos) << Stored("game_options");

    auto second = Run(R"(wait 7
expect-no-node AcceptButton
tap-node BackButton
wait 1
tap-node SettingsButton
wait 1
expect-node MusicRow
quit
)");
    ASSERT_EQ(second.exitStatus, 0) << second.err;
    // The whole text is compared, so a change to one of the other options fails too.
    EXPECT_EQ(Stored("game_options"), R"({"Sound":true,"Music":false,"Vibration":true,"DarkMode":false})");
}

}  // namespace
