// The program's side of scripted play: bad scripts end the run with status 3 and one line naming the line,
// the command and why.

#include <gtest/gtest.h>

#include "run_peekaboo.h"
#include "support/test_env.h"

namespace {

// Nothing here creates the `data` folder, so a test can take its absence as proof that the game
// never got as far as using it.
struct ScriptExit : ::testing::Test {
    testsupport::TempDir dir{"peekaboo-script"};

    apptest::RunResult Run(const std::string& script) {
        apptest::WriteText(dir / "s.txt", script);
        return apptest::RunPeekaboo(
            {"--headless", "--data-dir", (dir / "data").string(), "--script", (dir / "s.txt").string()},
            dir.Path());
    }
};

// Keeps only the script's own error lines. Once the game has started, other messages may share the
// error stream, while runs that stop before that are compared with all of `ErrLines`.
std::vector<std::string> ScriptLines(const apptest::RunResult& r) {
    std::vector<std::string> out;
    for (const auto& line : r.ErrLines()) {
        if (line.rfind("peekaboo: script", 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

TEST_F(ScriptExit, AnUnparsableLineStopsBeforeTheGameStarts) {
    auto r = Run("frames 2\n\ntap 12\n");
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.ErrLines(),
              std::vector<std::string>{
                  "peekaboo: script line 3: tap 12: expected tap X Y (pixels of a 1080x1920 screen)"});
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));  // nothing ran
}

TEST_F(ScriptExit, AFailingCommandEndsTheRunWithStatus3) {
    // The million frames come after the failing line, so the run must end there and not carry on
    // with the script.
    auto r = Run("frames 2\nexpect-node NoSuchNode\nframes 1000000\n");
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(ScriptLines(r),
              std::vector<std::string>{
                  "peekaboo: script line 2: expect-node NoSuchNode: no active, visible node named "
                  "NoSuchNode"});
}

TEST_F(ScriptExit, AMissingScriptFileIsNamed) {
    auto r = apptest::RunPeekaboo({"--headless", "--script", (dir / "none.txt").string()}, dir.Path());
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"peekaboo: script " + (dir / "none.txt").string() +
                                                     " cannot be read"});
}

TEST_F(ScriptExit, AHeadlessScriptThatEndsQuitsWithStatus0) {
    // The script has no `quit`: in headless mode, reaching its end is enough to stop the game with
    // status 0.
    auto r = Run("frames 3\nwait 0.1\n");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(ScriptLines(r).empty());
}

}  // namespace
