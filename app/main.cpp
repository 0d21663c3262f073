#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_scenes.h"
#include "app/options.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "app/service_registry.h"
#include "app/ui_touch_bridge.h"
#include "core/app.h"
#include "engine/app/application.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/scene/runtime.h"
#include "engine/storage/player_store.h"
#include "engine/ui/ui_input.h"

namespace {
constexpr const char* kGameTitle = "Peekaboo Cats";
// The player's store lives in $XDG_DATA_HOME/peekaboo (or ~/.local/share/peekaboo).
constexpr const char* kDataFolderName = "peekaboo";
// Mixed into the machine id before hashing it into the device id; changing it changes every player's id.
constexpr const char* kDeviceIdSalt = "peekaboo-device:";

// Exit status of a script that failed or could not be read or parsed.
constexpr int kScriptFailed = 3;

engine::Runtime* g_runtime = nullptr;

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

void OnInterrupt(int) {
    if (g_runtime) {
        g_runtime->Loop().RequestQuit();  // an atomic flag: safe from a signal handler
    }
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

    engine::Runtime runtime;
    g_runtime = &runtime;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    // Players' progress lives under this name; changing it would lose every player's store.
    engine::KeyValueStore::SetDataFolderName(kDataFolderName);
    std::filesystem::path dataDir = options->dataDir.empty() ? engine::KeyValueStore::DefaultDataFolder()
                                                             : std::filesystem::path(options->dataDir);
    engine::Application::SetDataFolder(dataDir);
    engine::Application::SetDeviceIdSalt(kDeviceIdSalt);
    engine::PlayerStore::Install(std::make_unique<engine::KeyValueStore>(dataDir));
    if (!options->language.empty()) {
        engine::Application::SetLanguageOverride(options->language);
    }

    engine::SdlApp window(runtime);
    engine::SdlAppOptions windowOptions;
    windowOptions.headless = options->headless;
    windowOptions.title = kGameTitle;
    windowOptions.width = options->width;
    windowOptions.height = options->height;
    if (!window.Open(windowOptions)) {
        if (!options->headless) {
            std::fprintf(stderr,
                         "peekaboo: no window could be opened (no display?); --headless draws offscreen\n");
        }
        return 1;
    }
    // Fingers that start over an interactable control belong to the UI, not to the picture.
    engine::Touch::Current().SetOverUIQuery(&engine::UIInput::IsOverUI);
    UiTouchBridge uiTouch(engine::Touch::Current());

    if (GameScenes::RegisterTemplates(runtime.GetTemplates()) == 0) {
        engine::Log::Error("peekaboo: no compiled levels were found; the game has no pictures to show");
    }
    GameScenes::RegisterScenes(runtime);
    Vant::Games::Core::App::SetServiceRegistry(GameServiceRegistry());
    Vant::Games::Core::App::InstallAutoStart();
    engine::Log::Info(std::string("peekaboo: starting the game") + (options->headless ? " (headless)" : "") +
                      ", data in " + dataDir.string());
    runtime.Boot(0);
    std::uint64_t frames = options->frames;
    if (frames == 0 && options->seconds > 0) {
        // The core settings may leave the rate uncapped (0 or less); count such a run at 60 frames a
        // second, and keep the product inside the frame counter.
        const int rate = runtime.Loop().TargetFrameRate();
        const double wanted = options->seconds * (rate > 0 ? rate : 60);
        frames =
            wanted >= 1e18 ? std::uint64_t{1'000'000'000'000'000'000} : static_cast<std::uint64_t>(wanted);
    }
    if (!options->screenshot.empty()) {
        window.SetScreenshotPath(options->screenshot);
    }
    std::unique_ptr<ScriptRunner> runner;
    if (!options->script.empty()) {
        runner = std::make_unique<ScriptRunner>(runtime, std::move(script), std::cout);
        runner->SetRenderer(window.Renderer());
        runner->SetQuitAtEnd(options->headless);
        runner->SetItemsSource(&GameScenes::ListItems);
        runner->Start();
    }
    window.Run(frames);
    engine::PlayerStore::Get().Save();
    int status = 0;
    if (runner && runner->Error()) {
        std::fprintf(stderr, "peekaboo: %s\n", FormatScriptError(*runner->Error()).c_str());
        status = kScriptFailed;
    } else if (runner && !runner->Finished()) {
        engine::Log::Warning("peekaboo: the run ended before the script did (at line " +
                             std::to_string(runner->CurrentLine()) + ")");
    }
    runner.reset();
    g_runtime = nullptr;
    return status;
}
