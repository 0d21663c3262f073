// The level pipeline's costs: the compiler's run over every shipped level (the build step), the size of
// what it writes, and the game's time to build a level picture from those files (the level-start step:
// destroy the old picture, read the description, make the background, backdrop and items, restore found
// items) with and without the first frame after it.
//   BM_CompileAllLevels   runs the real compiler program into a temporary folder; counters: compiled bytes
//                         and files, per level
//   BM_BuildLevelPicture  per shipped level, in a headless runtime: warm, with the first frame, and cold

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/settings/settings_registry.h"
#include "engine/backends/headless/headless_driver.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/game_play_settings.h"
#include "game/level_picture.h"
#include "game/level_progress_data.h"
#include "game/level_templates.h"

namespace fs = std::filesystem;

namespace {

void BM_CompileAllLevels(benchmark::State& state) {
#ifdef LEVEL_COMPILER_PATH
    fs::path out = fs::temp_directory_path() / "peekaboo-level-bench";
    std::string svgs;
    int levels = 0;
    for (const auto& e : fs::directory_iterator(fs::path(ENGINE_SOURCE_DIR) / "assets/Levels")) {
        if (e.path().extension() == ".svg") {
            svgs += " '" + e.path().string() + "'";
            ++levels;
        }
    }
    std::string command =
        std::string("'") + LEVEL_COMPILER_PATH + "' --out '" + out.string() + "'" + svgs + " > /dev/null";
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the level compiler failed");
            return;
        }
    }
    std::uintmax_t bytes = 0, files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_regular_file()) {
            bytes += e.file_size();
            ++files;
        }
    }
    state.counters["levels"] = levels;
    state.counters["compiled_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["files"] = static_cast<double>(files);
    fs::remove_all(out);
#else
    state.SkipWithError("built without the level compiler");
#endif
}
BENCHMARK(BM_CompileAllLevels)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_BuildLevelPicture(benchmark::State& state) {
    engine::ScopedLogCapture quiet;
    engine::Runtime runtime;
    engine::HeadlessDriver driver(runtime);
    auto& container = engine::SceneObject::Create("LevelsContainer");
    engine::SceneObject::Create("Main Camera").AddComponent<engine::Camera>().SetMain();
    LevelTemplates::RegisterAll(runtime.GetTemplates());
    auto record = Vant::Games::Core::Settings::SettingsRegistry::Load(GamePlaySettings::RESOURCE_PATH,
                                                                      "GamePlaySettings");
    auto* settings = dynamic_cast<GamePlaySettings*>(record.get());
    auto index = static_cast<std::size_t>(state.range(0));
    if (settings == nullptr || index >= settings->levelsAll.size()) {
        state.SkipWithError("no such shipped level (build the levels first)");
        return;
    }
    const LevelConfig& config = *settings->levelsAll[index];
    const engine::Gradient& gradient = settings->gradientsAll.front()->Gradient;
    LevelProgressData progress;
    progress.itemsCount = config.itemsCount;
    progress.sequence.assign(static_cast<std::size_t>(config.itemsCount), 0);
    progress.sequence[0] = 1;
    // 0: the build alone, 1: with the first frame, 2: cold (the previous picture gone, so the items atlas is
    // decoded again, as on the first level start of a run).
    const int mode = static_cast<int>(state.range(1));
    const bool withFrame = mode == 1;
    for (auto _ : state) {
        if (mode == 2) {
            state.PauseTiming();
            for (auto* child : container.Children()) {
                engine::SceneObject::Destroy(child);
            }
            driver.StepFrame();
            state.ResumeTiming();
        }
        LevelPicture::Build(runtime.GetTemplates(), container, config, LevelTemplates::BACKDROP_TEMPLATE,
                            &gradient, progress, nullptr);
        if (withFrame) {
            driver.StepFrame();
        } else {
            state.PauseTiming();
            driver.StepFrame();
            state.ResumeTiming();
        }
    }
    state.SetLabel(config.LevelName() + (mode == 1 ? " + first frame" : mode == 2 ? " cold" : ""));
    state.counters["items"] = config.itemsCount;
}
BENCHMARK(BM_BuildLevelPicture)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
