#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/game_run.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/slow_files.h"
#include "app/web_hooks.h"
#include "core/app.h"
#include "core/program.h"
#include "core/ui/ui_signals.h"
#include "engine/audio/audio_device.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/loop/main_loop.h"
#include "engine/resources/file_fetch.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "game/game_signals.h"
#include "game/level_image.h"
#include "game/program/game_scenes.h"
#include "game/program/game_services.h"

namespace {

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

#ifndef __EMSCRIPTEN__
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
    std::printf("frame stats: %s\n", engine::TextureBudget::Shared().Describe().c_str());
    if (log.errors > 0) {
        std::printf("frame stats: first error: %s\n", log.firstError.c_str());
    }
    std::fflush(stdout);
}
#endif

// The script's complete-level: the developer command, on the level being played.
bool CompleteLevelNow(std::string& why) {
    auto* app = Vant::Games::Core::App::Instance();
    if (app == nullptr || engine::Runtime::Current().FindFirst<LevelImage>() == nullptr) {
        why = "no level is being played";
        return false;
    }
    app->Dispatch(GameCheatCompleteLevel{});
    return true;
}

// The script's show-view and close-view, dispatched as the game's code does.
bool SwitchView(const std::string& name, bool show, std::string& why) {
    auto* app = Vant::Games::Core::App::Instance();
    if (app == nullptr) {
        why = "the game has not started";
        return false;
    }
    try {
        if (show) {
            app->Dispatch(
                Vant::Games::Core::ShowView{{}, Vant::Games::Core::ViewCreationOptions::None, name});
        } else {
            app->Dispatch(Vant::Games::Core::CloseView{true, name});
        }
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    return true;
}

// Exit status of a script that failed or could not be read or parsed.
constexpr int kScriptFailed = 3;

// The running game: the program and the script played on it.
struct Game {
    Vant::Games::Core::Program program;
    std::vector<ScriptCommand> script;
    bool hasScript = false;
    bool headless = false;
    std::unique_ptr<ScriptRunner> runner;
};

// After a successful open: the game's templates and scenes, the host's start, the script.
void Launch(Game& game) {
    engine::Runtime& runtime = game.program.GetRuntime();
    GameScenes::Register(runtime);
    game.program.Start(GameServiceRegistry());
    if (game.hasScript) {
        game.runner = std::make_unique<ScriptRunner>(runtime, std::move(game.script), std::cout);
        game.runner->SetRenderer(game.program.Window().Renderer());
        game.runner->SetQuitAtEnd(game.headless);
        game.runner->SetItemsSource(&GameScenes::ListItems);
        game.runner->SetLevelCompleter(&CompleteLevelNow);
        game.runner->SetViewSwitch(&SwitchView);
        game.runner->Start();
    }
}

#ifndef __EMSCRIPTEN__
int ExitStatus(const Game& game) {
    const ScriptRunner* runner = game.runner.get();
    if (runner && runner->Error()) {
        std::fprintf(stderr, "peekaboo: %s\n", FormatScriptError(*runner->Error()).c_str());
        return kScriptFailed;
    }
    if (runner && !runner->Finished()) {
        engine::Log::Warning("peekaboo: the run ended before the script did (at line " +
                             std::to_string(runner->CurrentLine()) + ")");
    }
    return 0;
}
#endif

// The engine's variables had the game's name before they had their own; a user's old setting still works
// for now, with a warning naming the new variable.
void UseOldEnvironmentNames() {
#ifndef __EMSCRIPTEN__
    const std::pair<const char*, const char*> renamed[] = {
        {"PEEKABOO_ASSETS", engine::Resources::ROOT_ENVIRONMENT_VARIABLE},
        {"PEEKABOO_AUDIO_FILE", engine::AudioDevice::FILE_ENVIRONMENT_VARIABLE},
    };
    for (const auto& [old, now] : renamed) {
        const char* value = std::getenv(old);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        if (const char* current = std::getenv(now); current != nullptr && *current != '\0') {
            engine::Log::Warning(engine::Format("peekaboo: {0} is ignored: {1} is set", old, now));
        } else {
            engine::Log::Warning(engine::Format("peekaboo: {0} is an old name; set {1} instead", old, now));
            ::setenv(now, value, 1);
        }
    }
#endif
}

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

int RunGame(const Options& options) {
    UseOldEnvironmentNames();
    std::vector<ScriptCommand> script;
    if (!options.script.empty()) {
        auto loaded = LoadScript(options.script);
        if (!loaded) {
            return kScriptFailed;
        }
        script = std::move(*loaded);
    }

    auto logCounter = std::make_shared<LogCounter>();
    if (options.frameStats) {
        engine::Log::AddSink(logCounter);
    }

    // The framework's start: store, language, window, UI touches, then the host over the game's scenes.
    // Everything the frames use lives on the heap: in a browser main returns before the first frame.
    auto* game = new Game{Vant::Games::Core::Program(GameProgramInfo()), std::move(script),
                          !options.script.empty(), options.program.headless, nullptr};
    const Vant::Games::Core::ProgramOptions& programOptions = options.program;
#ifdef __EMSCRIPTEN__
    // The page's storage loads first; the game starts when it has, and the page drives the frames.
    game->program.OpenThen(programOptions, [game](bool opened) {
        if (opened) {
            Launch(*game);
            WebHooks::Install(game->program.GetRuntime(), game->program.Window(), &GameScenes::ListItems);
            game->program.Run();
        }
    });
    return 0;
#else
    std::unique_ptr<Game> owned(game);
    if (!game->program.Open(programOptions)) {
        return 1;
    }
    if (options.slowFiles > 0) {
        engine::FileFetch::SetFetcher(MakeSlowFiles(options.slowFiles));
    }
    Launch(*game);
    game->program.Run();
    if (options.frameStats) {
        PrintFrameStats(game->program.GetRuntime().Loop().CpuStats(), *logCounter);
        engine::Log::RemoveSink(logCounter);
    }
    return ExitStatus(*game);
#endif
}
