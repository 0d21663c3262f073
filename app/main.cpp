#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_scenes.h"
#include "app/options.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/service_registry.h"
#include "core/program.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/base/log.h"
#include "engine/loop/main_loop.h"
#include "engine/scene/runtime.h"

namespace {
constexpr const char* kGameTitle = "Peekaboo Cats";
// The player's store lives in $XDG_DATA_HOME/peekaboo (or ~/.local/share/peekaboo).
constexpr const char* kDataFolderName = "peekaboo";
// Mixed into the machine id before hashing it into the device id; changing it changes every player's id.
constexpr const char* kDeviceIdSalt = "peekaboo-device:";

// Counts the log's warnings and errors for --frame-stats, keeping the first error.
class LogCounter final : public engine::ILogSink {
  public:
    void Write(engine::LogLevel level, std::string_view message) override {
        if (level == engine::LogLevel::Warning) {
            ++warnings;
        } else if (level == engine::LogLevel::Error || level == engine::LogLevel::Exception) {
            if (errors++ == 0) {
                firstError = message;
            }
        }
    }
    int warnings = 0, errors = 0;
    std::string firstError;
};

// One line a soak run can read: "frame stats: 216000 frames, worst 9.8 ms CPU (frame 812), mean 1.2 ms, 0
// over 50 ms; log: 0 errors, 3 warnings".
void PrintFrameStats(const engine::FrameCpuStats& stats, const LogCounter& log) {
    const double mean = stats.frames > 0 ? stats.totalSeconds / static_cast<double>(stats.frames) : 0;
    std::printf(
        "frame stats: %llu frames, worst %.1f ms CPU (frame %llu), mean %.2f ms, %llu over %.0f ms; "
        "log: %d errors, %d warnings\n",
        static_cast<unsigned long long>(stats.frames), stats.worstSeconds * 1000,
        static_cast<unsigned long long>(stats.worstFrame), mean * 1000,
        static_cast<unsigned long long>(stats.slowFrames), engine::FrameCpuStats::SLOW_FRAME_SECONDS * 1000,
        log.errors, log.warnings);
    for (std::size_t k = 0; k < stats.slowFrames && k < engine::FrameCpuStats::KEPT_SLOW_FRAMES; ++k) {
        std::printf("frame stats: slow frame %llu (game time %.2f s): %.1f ms CPU\n",
                    static_cast<unsigned long long>(stats.slowFrame[k]), stats.slowGameTime[k],
                    stats.slowSeconds[k] * 1000);
    }
    if (log.errors > 0) {
        std::printf("frame stats: first error: %s\n", log.firstError.c_str());
    }
    std::fflush(stdout);
}

// Exit status of a script that failed or could not be read or parsed.
constexpr int kScriptFailed = 3;

// Reads and parses the script file; on failure prints the one error line and returns nothing.
std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        std::fprintf(stderr, "peekaboo: script %s cannot be read\n", path.c_str());
        return std::nullopt;
    }
    ScriptError error;
    auto commands = ParseScript(text.str(), error);
    if (!commands) {
        std::fprintf(stderr, "peekaboo: %s\n", FormatScriptError(error).c_str());
    }
    return commands;
}
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "peekaboo: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    std::vector<ScriptCommand> script;
    if (!options->script.empty()) {
        auto loaded = LoadScript(options->script);
        if (!loaded) {
            return kScriptFailed;
        }
        script = std::move(*loaded);
    }

    auto logCounter = std::make_shared<LogCounter>();
    if (options->frameStats) {
        engine::Log::AddSink(logCounter);
    }

    // The framework's start: store, language, window, UI touches, then the host over the game's scenes.
    Vant::Games::Core::Program program({"peekaboo", kGameTitle, kDataFolderName, kDeviceIdSalt, {}});
    Vant::Games::Core::ProgramOptions programOptions;
    programOptions.headless = options->headless;
    programOptions.frames = options->frames;
    programOptions.seconds = options->seconds;
    programOptions.dataDir = options->dataDir;
    programOptions.screenshot = options->screenshot;
    programOptions.language = options->language;
    programOptions.width = options->width;
    programOptions.height = options->height;
    if (!program.Open(programOptions)) {
        return 1;
    }
    engine::Runtime& runtime = program.GetRuntime();

    if (GameScenes::RegisterTemplates(runtime.GetTemplates()) == 0) {
        engine::Log::Error("peekaboo: no compiled levels were found; the game has no pictures to show");
    }
    GameScenes::RegisterScenes(runtime);
    program.Start(GameServiceRegistry());
    std::unique_ptr<ScriptRunner> runner;
    if (!options->script.empty()) {
        runner = std::make_unique<ScriptRunner>(runtime, std::move(script), std::cout);
        runner->SetRenderer(program.Window().Renderer());
        runner->SetQuitAtEnd(options->headless);
        runner->SetItemsSource(&GameScenes::ListItems);
        runner->Start();
    }
    program.Run();
    if (options->frameStats) {
        PrintFrameStats(runtime.Loop().CpuStats(), *logCounter);
        engine::Log::RemoveSink(logCounter);
    }
    int status = 0;
    if (runner && runner->Error()) {
        std::fprintf(stderr, "peekaboo: %s\n", FormatScriptError(*runner->Error()).c_str());
        status = kScriptFailed;
    } else if (runner && !runner->Finished()) {
        engine::Log::Warning("peekaboo: the run ended before the script did (at line " +
                             std::to_string(runner->CurrentLine()) + ")");
    }
    return status;
}
