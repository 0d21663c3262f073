#include <cstdio>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "app/options.h"
#include "app/service_registry.h"
#include "core/program.h"
#include "engine/scene/runtime.h"

namespace {
constexpr const char* kGameTitle = "Peekaboo Cats";
// The player's store lives in $XDG_DATA_HOME/peekaboo (or ~/.local/share/peekaboo).
constexpr const char* kDataFolderName = "peekaboo";
// Mixed into the machine id before hashing it into the device id; changing it changes every player's id.
constexpr const char* kDeviceIdSalt = "peekaboo-device:";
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

    // The framework's start: store, language, window, UI touches, then the host over the scenes.
    Vant::Games::Core::Program program({"peekaboo", kGameTitle, kDataFolderName, kDeviceIdSalt, {}});
    Vant::Games::Core::ProgramOptions programOptions;
    programOptions.headless = options->headless;
    programOptions.frames = options->frames;
    programOptions.seconds = options->seconds;
    programOptions.dataDir = options->dataDir;
    programOptions.screenshot = options->screenshot;
    programOptions.language = options->language;
    if (!program.Open(programOptions)) {
        return 1;
    }
    engine::Runtime& runtime = program.GetRuntime();

    // Until the game's own scenes exist, the preloader shows the demo scene.
    runtime.RegisterScene(0, "Preloader", [](engine::Scene&) { BuildDemoScene(kGameTitle); });
    runtime.RegisterScene(1, "Game", nullptr);
    program.Start(GameServiceRegistry());
    program.Run();
    return 0;
}
