// The engine's frame of a level against the least any frame can draw, on one 1080x1920 offscreen target.
//
// The limit: a bare SDL loop drawing one full-screen textured quad (a texture of the screen's size) per
// frame. For the game's own frame (its level, gradient, HUD and a moving camera) see game_frame_bench.cpp.
// The level: a tiled picture of 8192x8192 px (black line art on white, generated and cut into a pyramid
// folder at start), 20 items over it and a HUD of 10 labels and 4 buttons, at three zooms (the whole
// picture, the middle, the closest: 3x the whole). Both loops read back one pixel per frame, so the GPU
// work is finished inside the timed frame. Frames of the two alternate in short blocks so drift in the
// machine's speed hits both alike.
//
// Also: a 3 s pan across the picture at the closest zoom, paced at 60 frames a second (longest frame,
// frames that drew a coarser stand-in), the time to the first frame of the picture and until it is sharp,
// peak resident memory and texture memory at each zoom, heap allocations per steady frame, and the upload
// cost of one tile.
//
// Flags: --frames N (timed frames per zoom and loop, default 300), --pyramid DIR (reuse or keep the
// generated pyramid there), --no-hud (the picture and items alone), --software (SDL's software renderer),
// --screenshot PREFIX (one PNG per zoom). Run with `taskset -c 0,1` and LP_NUM_THREADS=2 for the two-core
// figures (docs/rendering.md).

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/frame_samples.h"
#include "bench/process_memory.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tile_cache.h"
#include "engine/render/tile_pyramid.h"
#include "engine/render/tiled_picture.h"
#include "engine/render/upload_cost.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/counting_allocator.h"

// Heap allocations of the whole program, counted while a steady frame runs
// (tests/support/counting_allocator.h).

namespace {

using namespace engine;
using Steady = std::chrono::steady_clock;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kPicture = 8192;  // pixels a side
constexpr float kPixelsPerUnit = 100;
constexpr int kItems = 20;

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM starts again from the current size
}

// Black line art on white: long strokes, arcs and small closed shapes, dense enough to look like a level.
std::vector<std::uint8_t> LineArt(int size) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 255);
    unsigned seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    auto dot = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < size && yy < size && dx * dx + dy * dy <= r * r) {
                    std::uint8_t* p = &px[(static_cast<std::size_t>(yy) * size + xx) * 4];
                    p[0] = p[1] = p[2] = 0;
                }
            }
        }
    };
    auto stroke = [&](float x0, float y0, float x1, float y1, int r) {
        float len = std::hypot(x1 - x0, y1 - y0);
        int steps = std::max(1, static_cast<int>(len));
        for (int i = 0; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            dot(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t), r);
        }
    };
    for (int i = 0; i < 2500; ++i) {  // strokes
        float x = static_cast<float>(rnd(size)), y = static_cast<float>(rnd(size));
        float a = static_cast<float>(rnd(6283)) / 1000.0f, l = 50.0f + static_cast<float>(rnd(600));
        stroke(x, y, x + std::cos(a) * l, y + std::sin(a) * l, 1 + rnd(2));
    }
    for (int i = 0; i < 2500; ++i) {  // arcs and rings
        float cx = static_cast<float>(rnd(size)), cy = static_cast<float>(rnd(size));
        float r = 10.0f + static_cast<float>(rnd(150));
        float a0 = static_cast<float>(rnd(6283)) / 1000.0f,
              sweep = 1.0f + static_cast<float>(rnd(5283)) / 1000.0f;
        int segments = std::max(8, static_cast<int>(r * sweep / 6));
        for (int s = 0; s < segments; ++s) {
            float t0 = a0 + sweep * static_cast<float>(s) / static_cast<float>(segments);
            float t1 = a0 + sweep * static_cast<float>(s + 1) / static_cast<float>(segments);
            stroke(cx + std::cos(t0) * r, cy + std::sin(t0) * r, cx + std::cos(t1) * r, cy + std::sin(t1) * r,
                   1);
        }
    }
    return px;
}

std::shared_ptr<Texture> Noise(int size, Color tint, unsigned seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    unsigned s = seed;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        float n = 0.75f + 0.25f * static_cast<float>((s >> 24) & 0xFF) / 255.0f;
        px[i] = static_cast<std::uint8_t>(std::lround(Clamp01(tint.r * n) * 255));
        px[i + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(tint.g * n) * 255));
        px[i + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(tint.b * n) * 255));
        px[i + 3] = 255;
    }
    return Texture::FromPixels(size, size, std::move(px));
}

// SDL queues its draw commands; a read forces them out and waits for the result. The pixel's value
// is ignored. The 4 is the byte length of a one-pixel row.
void SyncGpu(SDL_Renderer* r) {
    std::uint32_t px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
}

struct Bench {
    SDL_Window* window = nullptr;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<RenderSystem> renderer;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* limitTexture = nullptr;
    Camera* camera = nullptr;
    TiledPicture* picture = nullptr;
};

// The least a frame can draw: one full-screen textured quad, nothing blended.
double LimitFrame(Bench& b) {
    auto t0 = Steady::now();
    SDL_SetRenderDrawColor(b.sdl, 0, 0, 0, 255);
    SDL_RenderClear(b.sdl);
    SDL_RenderCopy(b.sdl, b.limitTexture, nullptr, nullptr);
    SDL_RenderPresent(b.sdl);
    SyncGpu(b.sdl);
    return Ms(Steady::now() - t0);
}

double g_lastStepMs = 0;  // the engine's own part of the last frame: the step, before waiting for the GPU

double EngineFrame(Bench& b) {
    auto t0 = Steady::now();
    b.runtime->Step(1.0 / 60.0);
    g_lastStepMs = Ms(Steady::now() - t0);
    SyncGpu(b.sdl);
    return Ms(Steady::now() - t0);
}

bool g_noHud = false;

void BuildLevel(Bench& b, std::shared_ptr<TilePyramid> pyramid) {
    auto& camObj = SceneObject::Create("Camera");
    camObj.GetTransform().SetPosition({0, 0, -10});
    b.camera = &camObj.AddComponent<Camera>();
    b.camera->SetBackgroundColor(Color::FromBytes(240, 236, 228));
    b.camera->SetMain();

    auto& pic = SceneObject::Create("Picture").AddComponent<TiledPicture>();
    pic.SetPixelsPerUnit(kPixelsPerUnit);
    pic.SetSortingOrder(-10);
    if (!pic.SetPyramid(std::move(pyramid), "bench picture")) {
        std::exit(1);
    }
    b.picture = &pic;

    std::shared_ptr<Texture> cats[5];
    for (int i = 0; i < 5; ++i) {
        cats[i] =
            Noise(128, {1.0f - static_cast<float>(i) * 0.15f, 0.6f, 0.3f + static_cast<float>(i) * 0.1f, 1},
                  10u + static_cast<unsigned>(i));
    }
    const float half = kPicture / kPixelsPerUnit / 2;
    for (int i = 0; i < kItems; ++i) {
        auto& o = SceneObject::Create(Format("Cat {0}", i));
        o.GetTransform().SetPosition({-half + 4 + static_cast<float>((i * 29) % 74),
                                      -half + 4 + static_cast<float>((i * 53) % 74), 0});
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.SetSprite(Sprite::Create(cats[i % 5], 100));
        sr.SetSortingOrder(1);
    }

    if (g_noHud) {
        return;
    }
    auto& ui = SceneObject::Create("HUD");
    ui.AddComponent<Canvas>();
    ui.AddComponent<UIRect>();
    auto buttonTex = Noise(64, {0.3f, 0.7f, 0.4f, 1}, 99);
    for (int i = 0; i < 4; ++i) {
        auto& o = ui.CreateChild(Format("Button {0}", i));
        auto& r = o.AddComponent<UIRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetSizeDelta({200, 120});
        r.SetAnchoredPosition({150.0f + static_cast<float>(i) * 260, 120});
        o.AddComponent<Image>().SetSprite(Sprite::Create(buttonTex, 100));
        o.AddComponent<Button>();
    }
    for (int i = 0; i < 10; ++i) {
        auto& o = ui.CreateChild(Format("Label {0}", i));
        auto& r = o.AddComponent<UIRect>();
        r.SetAnchors({0, 1}, {1, 1});
        r.SetSizeDelta({-100, 70});
        r.SetAnchoredPosition({0, -60.0f - static_cast<float>(i) * 80});
        auto& t = o.AddComponent<Text>();
        t.SetFontSize(48);
        t.SetColor(Color::FromBytes(40, 40, 48));
        t.SetText(Format("<color=#B791B7>{0}</color>/20 found", i));
    }
}

struct Zoom {
    const char* name;
    float halfHeight;  // world units
};

// Steps frames until the picture draws no stand-in (at most `limit` frames); returns the frames taken.
int Settle(Bench& b, int limit) {
    for (int i = 0; i < limit; ++i) {
        EngineFrame(b);
        if (b.picture->LastStandIns() == 0 && TileCache::Of(*b.runtime).Stats().pendingTiles == 0) {
            return i + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return limit;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int frames = 300;
    bool software = false;
    std::string pyramidDir, screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(20, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--pyramid") == 0 && i + 1 < argc) {
            pyramidDir = argv[++i];
        } else if (std::strcmp(argv[i], "--no-hud") == 0) {
            g_noHud = true;
        } else if (std::strcmp(argv[i], "--software") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--frames N] [--pyramid DIR] [--no-hud] [--software] [--screenshot PREFIX]\n",
                argv[0]);
            return 2;
        }
    }
    bool keepPyramid = !pyramidDir.empty();
    if (pyramidDir.empty()) {
        pyramidDir =
            (std::filesystem::temp_directory_path() / Format("render-bench-{0}", ::getpid())).string();
    }
    if (!std::filesystem::exists(std::filesystem::path(pyramidDir) / TilePyramid::kManifestName)) {
        auto t0 = Steady::now();
        std::vector<std::uint8_t> art = LineArt(kPicture);
        auto t1 = Steady::now();
        std::string error;
        int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        if (!TilePyramidBuilder::WriteFolder(pyramidDir, kPicture, kPicture, art, 512, threads, error)) {
            std::fprintf(stderr, "cannot build the pyramid: %s\n", error.c_str());
            return 1;
        }
        std::printf("picture %dx%d: drawn in %.0f ms, pyramid written in %.0f ms to %s\n", kPicture, kPicture,
                    Ms(t1 - t0), Ms(Steady::now() - t1), pyramidDir.c_str());
    }

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_LoadLibrary(nullptr);  // kept loaded to the end, as the engine's host does
    Bench b;
    b.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    b.runtime = std::make_unique<Runtime>();
    b.renderer =
        RenderSystem::ForWindow(b.window, software ? RendererKind::Software : RendererKind::Accelerated);
    if (!b.renderer) {
        return 1;
    }
    b.renderer->Install(b.runtime->Loop());
    b.sdl = b.renderer->Handle();
    {
        // A texture of the screen's own size, drawn unscaled: a stretched one cost the software renderer's
        // limit 6.2 ms instead of 3.8.
        std::vector<std::uint8_t> limit(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (std::size_t i = 0; i < limit.size(); ++i) {
            limit[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(200 + (i * 2654435761u >> 27));
        }
        b.limitTexture =
            SDL_CreateTexture(b.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
        SDL_UpdateTexture(b.limitTexture, nullptr, limit.data(), kWidth * 4);
        SDL_SetTextureBlendMode(b.limitTexture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(b.limitTexture, SDL_ScaleModeLinear);
    }
    const char* lp = std::getenv("LP_NUM_THREADS");
    std::printf("renderer %s, LP_NUM_THREADS=%s, %u cores seen\n", b.renderer->RendererName().c_str(),
                lp ? lp : "unset", std::thread::hardware_concurrency());

    // Upload cost of one tile, to size the uploads allowed per frame: 16 tiles uploaded in a row, then one
    // wait for the GPU, against the same wait alone.
    {
        std::vector<std::shared_ptr<Texture>> tiles;
        for (int i = 0; i < 16; ++i) {
            tiles.push_back(Noise(514, {1, 1, 1, 1}, 100u + static_cast<unsigned>(i)));
        }
        Samples per;
        for (int rep = 0; rep < 5; ++rep) {
            auto base0 = Steady::now();
            SDL_RenderFlush(b.sdl);
            SyncGpu(b.sdl);
            double base = Ms(Steady::now() - base0);
            std::vector<SDL_Texture*> made;
            auto t0 = Steady::now();
            for (auto& t : tiles) {
                SDL_Texture* gpu =
                    SDL_CreateTexture(b.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 514, 514);
                SDL_UpdateTexture(gpu, nullptr, t->Pixels().data(), 514 * 4);
                SDL_Rect dst{rep, 0, 4, 4};
                SDL_RenderCopy(b.sdl, gpu, nullptr, &dst);  // used, so the driver cannot defer it
                made.push_back(gpu);
            }
            SDL_RenderFlush(b.sdl);
            SyncGpu(b.sdl);
            per.ms.push_back((Ms(Steady::now() - t0) - base) / 16);
            for (SDL_Texture* t : made) {
                SDL_DestroyTexture(t);
            }
        }
        std::printf("upload of a 514x514 tile, created, copied and drawn: p50 %.3f ms, max %.3f ms\n",
                    per.Percentile(50), per.Max());
    }

    // Time to the first frame of the picture, and until every tile in view is sharp.
    ResetPeakResident();
    auto open0 = Steady::now();
    auto pyramid = TilePyramid::Open(pyramidDir);
    if (!pyramid) {
        return 1;
    }
    BuildLevel(b, pyramid);  // reads the coarsest tile
    double built = Ms(Steady::now() - open0);
    const float wholeHalf = kPicture / kPixelsPerUnit / (static_cast<float>(kWidth) / kHeight) / 2;
    b.camera->SetOrthographicSize(wholeHalf);
    double firstFrameOnly = EngineFrame(b);
    double firstFrame = Ms(Steady::now() - open0);
    int standInsFirst = b.picture->LastStandIns();
    int settleFrames = Settle(b, 2000);
    double sharp = Ms(Steady::now() - open0);
    std::printf(
        "first frame of the picture %.1f ms after opening it (open and build %.1f ms, the frame %.1f ms, %d "
        "tiles standing in); every tile sharp after %.1f ms (%d more frames)\n",
        firstFrame, built, firstFrameOnly, standInsFirst, sharp, settleFrames);
    std::printf("upload cost the renderer measured: %.3f ms per 514x514 tile\n",
                UploadCost::SecondsFor(514 * 514 * 4) * 1000);

    const Zoom zooms[] = {
        {"whole", wholeHalf}, {"middle", wholeHalf / std::sqrt(3.0f)}, {"closest", wholeHalf / 3}};
    std::printf("\n%-8s %5s %6s %9s %9s %9s %9s %7s %7s %8s %9s %7s\n", "zoom", "level", "tiles", "eng p50",
                "eng p99", "lim p50", "lim p99", "ratio", "draws", "allocs/f", "tex MB", "RSS MB");
    for (const Zoom& z : zooms) {
        b.camera->SetOrthographicSize(z.halfHeight);
        b.camera->GetTransform().SetPosition({-3.1f, 2.3f, -10});
        Settle(b, 2000);
        for (int i = 0; i < 20; ++i) {
            LimitFrame(b);
            EngineFrame(b);
        }
        ResetPeakResident();
        Samples engine, limit, steps;
        long allocations = 0;
        int block = std::max(1, frames / 10);
        engine.ms.reserve(static_cast<std::size_t>(block) * 10);  // the bench's own records allocate nothing
        steps.ms.reserve(static_cast<std::size_t>(block) * 10);
        limit.ms.reserve(static_cast<std::size_t>(block) * 10);
        for (int rep = 0; rep < 10; ++rep) {
            for (int i = 0; i < block; ++i) {
                limit.ms.push_back(LimitFrame(b));
            }
            const auto before = testsupport::AllocationsTotal();
            for (int i = 0; i < block; ++i) {
                engine.ms.push_back(EngineFrame(b));
                steps.ms.push_back(g_lastStepMs);
            }
            allocations += testsupport::AllocationsTotal() - before;
        }
        const auto& stats = TileCache::Of(*b.runtime).Stats();
        std::printf("%-8s %5d %6d %8.3fms %8.3fms %8.3fms %8.3fms %7.2f %7d %8.2f %9.1f %7.0f\n", z.name,
                    b.picture->LastLevel(), b.picture->LastTilesInView(), engine.Percentile(50),
                    engine.Percentile(99), limit.Percentile(50), limit.Percentile(99),
                    engine.Percentile(50) / limit.Percentile(50), b.renderer->DrawCallCount(),
                    static_cast<double>(allocations) / static_cast<double>(engine.ms.size()),
                    static_cast<double>(b.renderer->TextureBytes()) / (1 << 20),
                    static_cast<double>(StatusKb("VmHWM:")) / 1024);
        std::printf(
            "         (engine step before the GPU wait: p50 %.3f ms; tile cache: %d tiles, %.1f MB resident, "
            "%llu evicted)\n",
            steps.Percentile(50), stats.residentTiles, static_cast<double>(stats.residentBytes) / (1 << 20),
            static_cast<unsigned long long>(stats.evicted));
        if (!screenshot.empty()) {
            b.renderer->RequestCapture();
            EngineFrame(b);
            b.renderer->SaveScreenshot(screenshot + z.name + ".png");
        }
    }

    // A pan across the whole picture at the closest zoom in 3 s, paced at 60 frames a second.
    {
        const float half = kPicture / kPixelsPerUnit / 2;
        float viewHalfW = wholeHalf / 3 * (static_cast<float>(kWidth) / kHeight);
        b.camera->SetOrthographicSize(wholeHalf / 3);
        b.camera->GetTransform().SetPosition({-half + viewHalfW, 0, -10});
        Settle(b, 2000);
        Samples pan;
        int standInFrames = 0, standIns = 0;
        const int panFrames = 180;
        auto next = Steady::now();
        for (int i = 0; i <= panFrames; ++i) {
            float t = static_cast<float>(i) / panFrames;
            b.camera->GetTransform().SetPosition(
                {-half + viewHalfW + t * (2 * half - 2 * viewHalfW), (t - 0.5f) * half * 0.8f, -10});
            pan.ms.push_back(EngineFrame(b));
            if (b.picture->LastStandIns() > 0) {
                ++standInFrames;
                standIns += b.picture->LastStandIns();
            }
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        std::printf(
            "\npan at the closest zoom, 3 s: longest frame %.3f ms, p50 %.3f ms, %d of %d frames drew a "
            "coarser stand-in (%d stand-in tiles in all)\n",
            pan.Max(), pan.Percentile(50), standInFrames, panFrames + 1, standIns);
    }
    std::printf("peak resident memory of the run after building the picture: %.0f MB\n",
                static_cast<double>(StatusKb("VmHWM:")) / 1024);

    SDL_DestroyTexture(b.limitTexture);
    b.renderer.reset();
    b.runtime.reset();
    SDL_DestroyWindow(b.window);
    // No SDL_Quit: unloading the GL driver leaves its allocations behind, which a sanitizer build reports.
    if (!keepPyramid) {
        std::error_code ec;
        std::filesystem::remove_all(pyramidDir, ec);
    }
    return 0;
}
