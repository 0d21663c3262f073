// The game's own frame against the least any frame can draw, in one process on the game's own renderer.
//
// The game: the real program (its scenes, store, HUD and banner) on the first compiled level, its
// picture with its clear parts and the level's gradient, played by a script through the same touches a
// player makes: pans at the whole picture, a pinch to the middle zoom and pans there, a pinch to the
// closest zoom and pans there, a pinch back, over and over. Each game frame is timed from its start to
// the end of its one-pixel read-back, so the GPU's work is inside it, and counted under the zoom its
// camera had (whole: orthographic size over 80 % of the whole picture's; closest: under 36 %; middle
// between).
// The limit: on the same SDL renderer, a clear, one opaque screen-sized textured quad (a texture of the
// screen's own size, drawn unscaled and unblended), present, one-pixel read-back. Blocks of 30 limit
// frames alternate with blocks of 30 game frames, so drift in the machine's speed hits both alike; a
// limit block counts under the zoom of the game block before it.
//
// Printed per zoom: game and limit frame mean, p50, p99, and the ratio of the means; then tile decodes,
// the most tiles uploaded in one frame, frames that uploaded more than the cache's limit, decodes per
// pan cycle, heap allocations per game frame on the main thread and on the others, and resident memory (at
// 300, 3,000 and 10,000 timed frames when the run gets there, the run's peak, and the launch's).
//
// Flags: --frames N (timed game frames, default 3000), --software (SDL's software renderer),
// --tile-budget MB (the tile cache's budget instead of the game's), --level-frames-only (no limit blocks),
// --filtered-limit (the limit's quad drawn 2 % larger with bilinear filtering, as the picture's tiles are
// drawn: what filtering alone costs; the headline limit is the unscaled, unfiltered copy), --no-ui (the
// UI's canvases off), --ui-alone (no picture or backdrop, and blocks of frames without the UI instead of
// the limit's: the UI's own cost), --atlas-blends (count the shared atlas of small images as blended),
// --sdl-limit-texture (the limit's texture made by SDL itself rather than the way the render system makes
// the game's: on desktop GL that keeps it RGBA, off the driver's fast rectangle path).
// Every run prints what the UI canvases cover: quads, and screens of pixels blended and copied.
// For the two-core figures run it under `taskset -c 0,1` with LP_NUM_THREADS=2 (docs/rendering.md).

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_runner.h"
#include "bench/frame_samples.h"
#include "bench/process_memory.h"
#include "bench/ui_overdraw.h"
#include "core/program.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/render/camera.h"
#include "engine/render/texture_budget.h"
#include "engine/render/tile_cache.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/program/game_scenes.h"
#include "game/program/game_services.h"
#include "tests/support/counting_allocator.h"

// Heap allocations made on the main thread (the game's frame) while a game frame runs, and on the other
// threads (the tile decoders) while the frames are timed (tests/support/counting_allocator.h).

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kBlock = 30;  // frames of one loop before the other takes over
enum Zoom { kWhole, kMiddle, kClosest, kZooms };
const char* const kZoomNames[kZooms] = {"whole", "middle", "closest"};

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One pan cycle: across and back, down and back (script pixels of a 1080x1920 screen).
const char* const kPanCycle =
    "drag 900 960 180 960 0.8\n"
    "drag 180 960 900 960 0.8\n"
    "drag 540 1500 540 500 0.8\n"
    "drag 540 500 540 1500 0.8\n";
constexpr int kPanCycleFrames = 4 * 48 + 4 * 2;  // about, at 60 game frames a second

std::string Script(int cycles) {
    std::string s =
        "wait 4.5\nexpect-node GDPRDialog\ntap-node AcceptButton\nwait 3.5\nexpect-node GameScreen\nwait 1\n";
    for (int i = 0; i < cycles; ++i) {
        s += kPanCycle;
        s += "pinch 540 960 300 600 0.8\nwait 0.3\n";  // to the middle zoom (twice the whole)
        s += kPanCycle;
        s += "pinch 540 960 300 450 0.8\nwait 0.3\n";  // to the closest (three times)
        s += kPanCycle;
        s += "pinch 540 960 600 200 0.8\nwait 0.3\n";  // back to the whole picture
    }
    s += "quit\n";
    return s;
}

// The limit's frame on the game's renderer.
struct Limit {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool filtered = false;
    bool sdlTexture = false;
    bool Make(engine::RenderSystem& system) {
        renderer = system.Handle();
        // Made as the game's textures are, so the limit's quad takes the driver's fastest path whenever
        // the game's could.
        texture = sdlTexture ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 kWidth, kHeight)
                             : system.CreateRgbaTexture(kWidth, kHeight);
        if (texture == nullptr) {
            return false;
        }
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(x ^ y);
                p[3] = 255;
            }
        }
        SDL_UpdateTexture(texture, nullptr, px.data(), kWidth * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        return true;
    }
    void Frame() const {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (filtered) {
            // As the picture's tiles are drawn: a little off one texel a pixel, so filtered.
            SDL_FRect over{-0.01f * kWidth, -0.01f * kHeight, 1.02f * kWidth, 1.02f * kHeight};
            SDL_RenderCopyF(renderer, texture, nullptr, &over);
        } else {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer);
        std::uint32_t pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }
};

}  // namespace

int main(int argc, char** argv) {
    testsupport::MarkThisThreadNotOther();
    int frames = 3000;
    bool software = false;
    bool withLimit = true;
    double tileBudgetMb = 0;
    bool filteredLimit = false;
    bool sdlLimitTexture = false;
    bool noUi = false;
    bool uiAlone = false;
    bool atlasBlends = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(100, std::atoi(argv[++i]));
        } else if (a == "--software") {
            software = true;
        } else if (a == "--tile-budget" && i + 1 < argc) {
            tileBudgetMb = std::atof(argv[++i]);
        } else if (a == "--filtered-limit") {
            filteredLimit = true;
        } else if (a == "--sdl-limit-texture") {
            sdlLimitTexture = true;
        } else if (a == "--level-frames-only") {
            withLimit = false;
        } else if (a == "--no-ui") {
            noUi = true;
        } else if (a == "--ui-alone") {
            uiAlone = true;
        } else if (a == "--atlas-blends") {
            atlasBlends = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--software] [--tile-budget MB] [--filtered-limit] "
                         "[--sdl-limit-texture] [--level-frames-only] [--no-ui] [--ui-alone] "
                         "[--atlas-blends]\n",
                         argv[0]);
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto data = std::filesystem::temp_directory_path() / ("game_frame_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(data);

    Vant::Games::Core::Program program(GameProgramInfo());
    Vant::Games::Core::ProgramOptions options;
    options.headless = true;
    options.softwareRenderer = software;
    options.width = kWidth;
    options.height = kHeight;
    options.dataDir = data.string();
    if (!program.Open(options)) {
        std::fprintf(stderr, "the program did not open\n");
        return 1;
    }
    engine::Runtime& runtime = program.GetRuntime();
    if (GameScenes::RegisterTemplates(runtime.GetTemplates()) == 0) {
        std::fprintf(stderr, "no compiled levels (build the levels target first)\n");
        return 1;
    }
    GameScenes::RegisterScenes(runtime);
    program.Start(GameServiceRegistry());

    const int cycles = frames / (3 * (kPanCycleFrames + 66)) + 2;
    std::ostringstream quiet;
    ScriptError parseError;
    auto commands = ParseScript(Script(cycles), parseError);
    if (!commands) {
        std::fprintf(stderr, "%s\n", FormatScriptError(parseError).c_str());
        return 1;
    }
    ScriptRunner runner(runtime, std::move(*commands), quiet);
    engine::RenderSystem* renderer = program.Window().Renderer();
    runner.SetRenderer(renderer);
    runner.SetQuitAtEnd(true);
    runner.SetItemsSource(&GameScenes::ListItems);
    runner.Start();

    // The launch and its dialogs, untimed: until the level's picture is on screen and the first pan
    // has begun.
    engine::TileCache& tiles = engine::TileCache::Of(runtime);
    if (tileBudgetMb > 0) {
        engine::TileStreamingSettings settings = tiles.Settings();
        settings.budgetBytes = static_cast<std::size_t>(tileBudgetMb * 1048576.0);
        tiles.Configure(settings);
    }
    const int launchFrames = static_cast<int>(std::lround(9.0 * 60)) + 10;
    program.RunFrames(static_cast<std::uint64_t>(launchFrames));
    if (runner.Error()) {
        std::fprintf(stderr, "script: %s\n", FormatScriptError(*runner.Error()).c_str());
        return 1;
    }
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr || renderer == nullptr) {
        std::fprintf(stderr, "no main camera or renderer\n");
        return 1;
    }
    const float wholeSize = camera->OrthographicSize();
    const engine::Vector2 screenSize{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    const auto uiCover = benchsupport::MeasureCanvases(runtime, screenSize, atlasBlends);
    if (noUi) {
        // What the UI costs: the frame without it (the backdrop stays, the picture takes its gradient).
        runtime.ForEachComponent<engine::Canvas>([](engine::Canvas& canvas) { canvas.SetEnabled(false); });
    }
    // The UI's own cost: no picture and no backdrop, the limit's blocks replaced by game frames without the
    // UI, so the difference of the two means is what drawing the UI takes.
    auto setUi = [&runtime](bool on) {
        runtime.ForEachComponent<engine::Canvas>([on](engine::Canvas& canvas) {
            if (canvas.Object().Name() != "LevelGradientCanvas") {
                canvas.SetEnabled(on);
            }
        });
    };
    if (uiAlone) {
        for (engine::SceneObject* root : runtime.Roots()) {
            if (root->Name() == "Levels") {
                root->SetActive(false);
            }
        }
        runtime.ForEachComponent<engine::Canvas>([](engine::Canvas& canvas) {
            if (canvas.Object().Name() == "LevelGradientCanvas") {
                canvas.SetEnabled(false);
            }
        });
        withLimit = false;
    }
    const long launchRss = StatusKb("VmRSS:"), launchPeak = StatusKb("VmHWM:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on is the pan/zoom run's
    Limit limit;
    limit.filtered = filteredLimit;
    limit.sdlTexture = sdlLimitTexture;
    if (withLimit && !limit.Make(*renderer)) {
        std::fprintf(stderr, "cannot make the limit's texture: %s\n", SDL_GetError());
        return 1;
    }

    Samples game[kZooms], bound[kZooms];
    const std::uint64_t decodedBefore = tiles.Stats().decoded;
    const std::uint64_t copyDrawsBefore = renderer->ScaledCopyDraws(),
                        copiesBefore = renderer->ScaledCopiesMade(),
                        stretchesBefore = renderer->DirectStretches(),
                        blendsBefore = renderer->DirectBlends(), skippedBefore = renderer->ClearsSkipped(),
                        redrawsBefore = renderer->ClearRedraws();
    int mostUploads = 0, overLimit = 0;
    long allocations = 0;
    long drawCalls = 0;
    long rssAt[3] = {0, 0, 0};
    const int marks[3] = {300, 3000, 10000};
    Zoom zoom = kWhole;
    testsupport::CountOtherThreads(true);
    for (int done = 0; done < frames && !runner.Finished();) {
        for (int k = 0; k < kBlock && done < frames && !runner.Finished(); ++k, ++done) {
            testsupport::CountThisThread(true);
            auto start = Steady::now();
            program.RunFrames(1);
            auto end = Steady::now();
            testsupport::CountThisThread(false);
            allocations += static_cast<long>(testsupport::ThisThreadAllocations());
            drawCalls += renderer->DrawCallCount();
            engine::Camera* cam = engine::Camera::Main();
            const float share = cam != nullptr ? cam->OrthographicSize() / wholeSize : 1.0f;
            zoom = share > 0.8f ? kWhole : (share < 0.36f ? kClosest : kMiddle);
            game[zoom].ms.push_back(Ms(end - start));
            const int uploads = tiles.Stats().uploadsLastFrame;
            mostUploads = std::max(mostUploads, uploads);
            overLimit += uploads > tiles.Settings().uploadsPerFrame ? 1 : 0;
            for (int m = 0; m < 3; ++m) {
                if (done + 1 == marks[m]) {
                    rssAt[m] = StatusKb("VmRSS:");
                }
            }
        }
        if (withLimit) {
            for (int k = 0; k < kBlock; ++k) {
                auto start = Steady::now();
                limit.Frame();
                bound[zoom].ms.push_back(Ms(Steady::now() - start));
            }
        } else if (uiAlone) {
            setUi(false);
            for (int k = 0; k < kBlock && !runner.Finished(); ++k) {
                auto start = Steady::now();
                program.RunFrames(1);
                bound[zoom].ms.push_back(Ms(Steady::now() - start));
            }
            setUi(true);
        }
    }
    testsupport::CountOtherThreads(false);
    int timed = 0;
    for (const auto& g : game) {
        timed += static_cast<int>(g.ms.size());
    }

    std::printf("game frame against the limit%s%s, %dx%d, %s (%s%s), %d timed game frames\n",
                filteredLimit ? " (its quad scaled by 1.02 and filtered)" : "",
                sdlLimitTexture ? " (its texture made by SDL)" : "", kWidth, kHeight,
                renderer->RendererName().c_str(), software ? "software" : "GPU renderer",
                renderer->UsesBgraTextures() ? ", textures stored as BGRA" : "", timed);
    std::printf("%-8s %6s %26s %26s %7s\n", "zoom", "frames", "game mean / p50 / p99 ms",
                "limit mean / p50 / p99 ms", "ratio");
    for (int z = 0; z < kZooms; ++z) {
        const Samples& g = game[z];
        const Samples& l = bound[z];
        if (g.ms.empty()) {
            continue;
        }
        double ratio = l.ms.empty() ? 0 : g.Mean() / l.Mean();
        std::printf("%-8s %6zu %8.2f / %6.2f / %6.2f %8.2f / %6.2f / %6.2f %6.2fx\n", kZoomNames[z],
                    g.ms.size(), g.Mean(), g.Percentile(50), g.Percentile(99), l.Mean(), l.Percentile(50),
                    l.Percentile(99), ratio);
    }
    if (uiAlone) {
        Samples with, without;
        for (int z = 0; z < kZooms; ++z) {
            with.ms.insert(with.ms.end(), game[z].ms.begin(), game[z].ms.end());
            without.ms.insert(without.ms.end(), bound[z].ms.begin(), bound[z].ms.end());
        }
        std::printf(
            "UI alone (no picture; \"limit\" columns: the same frames without the UI): %.2f ms a frame "
            "with it, %.2f without, the UI %.2f ms (p50 %.2f)\n",
            with.Mean(), without.Mean(), with.Mean() - without.Mean(),
            with.Percentile(50) - without.Percentile(50));
    }
    const std::uint64_t decoded = tiles.Stats().decoded - decodedBefore;
    const double panCycles = static_cast<double>(timed) / (3.0 * kPanCycleFrames + 3 * 66) * 3;
    std::printf(
        "tiles: %llu decoded in %d frames (%.1f per pan cycle of %d frames, %.3f a frame), "
        "at most %d uploaded in one frame, %d frames over the limit of %d, %llu evicted\n",
        static_cast<unsigned long long>(decoded), timed, static_cast<double>(decoded) / panCycles,
        kPanCycleFrames, static_cast<double>(decoded) / timed, mostUploads, overLimit,
        tiles.Settings().uploadsPerFrame, static_cast<unsigned long long>(tiles.Stats().evicted));
    std::printf(
        "heap allocations (operator new) per game frame: %.2f on the main thread, %.2f on others "
        "(the tile decoders; %.1f a decoded tile)\n",
        static_cast<double>(allocations) / std::max(1, timed),
        static_cast<double>(testsupport::OtherThreadsAllocations()) / std::max(1, timed),
        static_cast<double>(testsupport::OtherThreadsAllocations()) /
            std::max<double>(1.0, static_cast<double>(decoded)));
    std::printf("UI after the launch:\n");
    benchsupport::PrintCanvases(uiCover, screenSize);
    if (!noUi) {
        std::printf("UI at the end:\n");
        benchsupport::PrintCanvases(benchsupport::MeasureCanvases(runtime, screenSize, atlasBlends),
                                    screenSize);
    }
    std::printf("draw calls per game frame: %.1f\n", static_cast<double>(drawCalls) / std::max(1, timed));
    if (renderer->IsSoftware()) {
        std::printf(
            "software: %.1f quads a game frame drawn from scaled copies, %llu copies made, %.1f MB of them "
            "now\n",
            static_cast<double>(renderer->ScaledCopyDraws() - copyDrawsBefore) / std::max(1, timed),
            static_cast<unsigned long long>(renderer->ScaledCopiesMade() - copiesBefore),
            renderer->ScaledCopyBytes() / 1048576.0);
        std::printf(
            "software: %.1f quads a game frame stretched and %.1f tinted quads blended by the render system; "
            "%llu frames left uncleared (covered), %llu drawn again over a clear\n",
            static_cast<double>(renderer->DirectStretches() - stretchesBefore) / std::max(1, timed),
            static_cast<double>(renderer->DirectBlends() - blendsBefore) / std::max(1, timed),
            static_cast<unsigned long long>(renderer->ClearsSkipped() - skippedBefore),
            static_cast<unsigned long long>(renderer->ClearRedraws() - redrawsBefore));
    }
    std::printf("texture MB %.1f (tile pages %.1f); resident MB", renderer->TextureBytes() / 1048576.0,
                tiles.Stats().residentBytes / 1048576.0);
    for (int m = 0; m < 3; ++m) {
        if (rssAt[m] > 0) {
            std::printf(" at %d frames %.0f,", marks[m], rssAt[m] / 1024.0);
        }
    }
    std::printf(" now %.0f, peak of the run %.0f; after the launch %.0f (its peak %.0f)\n",
                StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0, launchRss / 1024.0,
                launchPeak / 1024.0);
    std::printf("texture budget: %s\n", engine::TextureBudget::Shared().Describe().c_str());
    if (limit.texture != nullptr) {
        SDL_DestroyTexture(limit.texture);
    }
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    // The program's own end (store save, services) is not what is measured here.
    std::_Exit(0);
}
