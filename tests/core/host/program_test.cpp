// The framework's program start: the common command line, and a program opened, started, run and closed
// the way every game's main does it.

#include "core/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/program_options.h"
#include "core/storage/player_prefs_service.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/player_store.h"
#include "support/test_env.h"

namespace {

using namespace Vant::Games::Core;

TEST(ProgramOptionsTest, CommonFlagsAreRead) {
    std::string error;
    // The list starts at the first flag, without a program name in front. An empty result means
    // the arguments were refused, with the reason in error.
    auto o = ParseProgramOptions(
        {"--headless", "--frames", "12", "--seconds", "2.5", "--data-dir", "d", "--screenshot", "s.png",
         "--language", "Russian", "--size", "300x600", "--software-renderer"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->softwareRenderer);
    EXPECT_EQ(o->frames, 12u);
    EXPECT_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_EQ(o->language, "Russian");
    EXPECT_EQ(o->width, 300);
    EXPECT_EQ(o->height, 600);
    EXPECT_FALSE(o->help);
    // Asking for help is a successful parse, so a caller has to look at the help flag itself
    // before it starts anything.
    ASSERT_TRUE(ParseProgramOptions({"-h"}, error));
    EXPECT_TRUE(ParseProgramOptions({"-h"}, error)->help);
}

TEST(ProgramOptionsTest, BadArgumentsAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The texts are compared in full. 10x10 has the right form but lies below the minimum of 64,
    // while 300x600x2 starts with a valid size and is refused for what follows it. A flag at the
    // end of the list has no value to take.
    const Case cases[] = {
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--seconds", "inf"}, "--seconds needs a number"},
        {{"--seconds", "-2"}, "--seconds needs a number"},
        {{"--size", "10x10"}, "--size needs WxH, each from 64 to 8192 (540x960)"},
        {{"--size", "300x600x2"}, "--size needs WxH, each from 64 to 8192 (540x960)"},
        {{"--data-dir"}, "missing value after --data-dir"},
        {{"--frames"}, "missing value after --frames"},
        {{"--fast"}, "unknown argument: --fast"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseProgramOptions(c.args, error)) << c.args.front();
        EXPECT_EQ(error, c.error) << c.args.front();
    }
}

TEST(ProgramOptionsTest, AProgramAddsItsOwnFlagsAndTheirErrors) {
    std::string script;
    ExtraFlagParser extra = [&](const std::string& flag, const NextArgument& next, std::string& error) {
        // False means that the flag isn't this parser's. True means it was taken, even if its
        // value was bad: the error text, not the return value, makes the whole parse fail.
        if (flag != "--script") {
            return false;
        }
        // next() returns false when no argument follows. Leaving error alone in that case keeps
        // the "missing value after --script" text that the last parse below expects.
        if (next(script) && script.empty()) {
            error = "--script needs a file";
        }
        return true;
    };
    std::string error;
    auto o = ParseProgramOptions({"--script", "play.txt", "--headless"}, error, extra);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(script, "play.txt");
    EXPECT_TRUE(o->headless);
    EXPECT_FALSE(ParseProgramOptions({"--script", ""}, error, extra));
    EXPECT_EQ(error, "--script needs a file");
    EXPECT_FALSE(ParseProgramOptions({"--script"}, error, extra));
    EXPECT_EQ(error, "missing value after --script");
    EXPECT_NE(ProgramUsageText("toy", "  --script FILE\n").find("usage: toy [--headless]"),
              std::string::npos);
}

class ProgramTest : public ::testing::Test {
  protected:
    // The record has to be on disk before a test opens the program. Its frame rate of 30 is what
    // turns a time limit into a number of frames.
    ProgramTest() {
        std::filesystem::create_directories(_assets / "Settings");
        std::ofstream(_assets / "Settings/CoreSettings.json") << R"({"class":"CoreSettings","Framerate":30})";
        _info = {"toy", "Toy", "toy-test", "toy-device:", _assets.Path()};
    }
    // Stored data goes to a temporary folder, so a run doesn't touch a real player's data.
    ProgramOptions Headless() {
        ProgramOptions o;
        o.headless = true;
        o.softwareRenderer = true;
        o.width = 120;
        o.height = 200;
        o.dataDir = _data.Path().string();
        return o;
    }

    testsupport::TempDir _assets{"program-assets"};
    testsupport::TempDir _data{"program-data"};
    ProgramInfo _info;
};

TEST_F(ProgramTest, RunsTheHostOverItsScenesAndLeavesTheProcessAsItFoundIt) {
    // Taken before the program exists. The block below ends the program's life, and the checks
    // after it rely on its destructor having put the global state back.
    const std::filesystem::path oldRoot = engine::Resources::Shared().Root();
    {
        Program program(_info);
        ProgramOptions options = Headless();
        options.seconds = 0.1;
        options.screenshot = (_data / "shot.png").string();
        ASSERT_TRUE(program.Open(options));
        EXPECT_EQ(engine::Resources::Shared().Root(), _assets.Path());
        EXPECT_EQ(engine::PlayerStore::Get().Folder(), _data.Path());
        // Scenes go in after Open(), which provides the runtime, and before Start(), so that the
        // start finds them.
        program.GetRuntime().RegisterScene(0, "Only", nullptr);
        program.Start({ServiceRegistration::Of<Services::PlayerPrefsService>("PlayerPrefsService")});
        // --seconds counts at the core record's frame rate.
        EXPECT_EQ(program.RequestedFrames(), 3u);
        // The app needs to have run before its service component can be fetched and given a value.
        program.RunFrames(2);
        ASSERT_TRUE(App::Initialized());
        App::Instance()->Object().GetComponent<Services::PlayerPrefsService>()->SetInt("kept", 7);
        program.Run();
        // Checked while the program is still open, so the picture must come from Run() and not
        // from closing.
        EXPECT_TRUE(std::filesystem::exists(_data / "shot.png"));
    }
    EXPECT_EQ(engine::Resources::Shared().Root(), oldRoot);
    EXPECT_TRUE(App::ServiceRegistry().empty());
    EXPECT_FALSE(engine::PlayerStore::IsInstalled());
    // Closed, so another start on the folder finds what the first one wrote.
    engine::KeyValueStore store(_data.Path());
    EXPECT_EQ(store.GetInt("kept"), 7);
}

TEST_F(ProgramTest, WithoutAnyFrameLimitAQuitEndsTheRun) {
    Program program(_info);
    ASSERT_TRUE(program.Open(Headless()));
    program.GetRuntime().RegisterScene(0, "Only", nullptr);
    program.Start({});
    // Zero stands for no limit, which leaves the quit request as what ends Run().
    EXPECT_EQ(program.RequestedFrames(), 0u);
    // The quit is already pending when Run() begins, yet the count expected below is 1 and not 0:
    // one frame still runs.
    program.GetRuntime().Loop().RequestQuit();
    program.Run();
    EXPECT_EQ(program.Window().FramesRun(), 1u);
}

// Where nothing has to load first (the desktop), OpenThen opens at once, the same way Open does.
TEST_F(ProgramTest, OpenThenAnswersAtOnceWhereThereIsNothingToWaitFor) {
    Program program(_info);
    int answers = 0;
    bool opened = false;
    // The callback holds references to local variables. That works here because it runs before
    // OpenThen returns; with a delayed answer they would have to outlive the wait.
    program.OpenThen(Headless(), [&](bool ok) {
        ++answers;
        opened = ok;
    });
    // Counting shows a repeated answer, which the flag alone would hide.
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(engine::PlayerStore::Get().Folder(), _data.Path());
    EXPECT_TRUE(program.Window().IsOpen());
}

}  // namespace
