// Frame cost of the engine's renderer against a bare SDL loop drawing the same textures.
// One 1080x1920 offscreen frame: a 2048x2048 backdrop, 50 sprites and 30 UI elements (images, labels and
// buttons on an overlay canvas). The bare loop replays the exact copies the engine issued in its first
// frame, straight to SDL, so the difference is what the engine adds: walking the scene, layout, sorting,
// matrices and texture bookkeeping. Both loops read back one pixel per frame so the GPU work is finished
// inside the timed frame. Prints frame time p50 / p99 for both and their ratio.
// Flags: --frames N (per loop, default 300), --software, --screenshot FILE.png (the engine's frame).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/camera_matrix.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

// The window, the recorder's target size and its y flip all use these two, so the replayed copies
// land where the engine drew only while they agree.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 50;

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255));
}

// Makes opaque RGBA pixels whose brightness varies between 75% and 100% of the tint. The generator
// relies on unsigned wraparound and uses its top byte, as the low bits of such a sequence repeat
// quickly. The same seed gives the same pixels, so runs draw identical textures.
std::shared_ptr<Texture> Noise(int size, Color tint, unsigned seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    unsigned s = seed;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        float n = 0.75f + 0.25f * static_cast<float>((s >> 24) & 0xFF) / 255.0f;
        px[i] = Byte(tint.r * n);
        px[i + 1] = Byte(tint.g * n);
        px[i + 2] = Byte(tint.b * n);
        px[i + 3] = 255;
    }
    return Texture::FromPixels(size, size, std::move(px));
}

void BuildScene() {
    auto& camObj = SceneObject::Create("Camera");
    camObj.GetTransform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.SetOrthographicSize(10);
    cam.SetMain();

    auto& bg = SceneObject::Create("Backdrop").AddComponent<SpriteRenderer>();
    bg.SetSprite(Sprite::Create(Noise(2048, {0.4f, 0.5f, 0.7f, 1}, 1), 2048 / 20.0f));
    bg.SetSortingOrder(-10);

    std::shared_ptr<Texture> cats[5];
    for (int i = 0; i < 5; ++i) {
        cats[i] = Noise(128, {1.0f - i * 0.15f, 0.6f, 0.3f + i * 0.1f, 1}, 10u + static_cast<unsigned>(i));
    }
    for (int i = 0; i < kSprites; ++i) {
        auto& o = SceneObject::Create(Format("Cat {0}", i));
        // Ten columns by five rows; the row needs the integer division. Sprite 37 is column 7, row
        // 3, at about (2.7, 1.6).
        o.GetTransform().SetPosition({-5 + (i % 10) * 1.1f, -8 + (i / 10) * 3.2f, 0});
        // Spreads the angles over -45..44 degrees: sprite 3 gives 111 % 90 - 45 = -24. 37 and 90
        // share no factor, so no two of the 50 sprites get the same angle.
        o.GetTransform().SetLocalRotation(static_cast<float>((i * 37) % 90) - 45);
        auto& sr = o.AddComponent<SpriteRenderer>();
        // Five textures against seven sorting orders: sprites of the same order are 7 apart in i,
        // so neighbours among them use different textures.
        sr.SetSprite(Sprite::Create(cats[i % 5], 100));
        sr.SetSortingOrder(i % 7);
        sr.SetColor({1, 1, 1, i % 3 == 0 ? 0.8f : 1.0f});
    }

    auto& ui = SceneObject::Create("UI");
    ui.AddComponent<Canvas>();
    ui.AddComponent<UIRect>();
    auto button = Noise(64, {0.3f, 0.7f, 0.4f, 1}, 99);
    int elements = 0;
    for (int i = 0; i < 20; ++i, ++elements) {
        auto& o = ui.CreateChild(Format("Image {0}", i));
        auto& r = o.AddComponent<UIRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetSizeDelta({200, 120});
        r.SetAnchoredPosition({140.0f + (i % 4) * 260, 300.0f + (i / 4) * 150});
        auto& img = o.AddComponent<Image>();
        img.SetSprite(Sprite::Create(button, 100));
        img.SetColor({1, 1, 1, 0.9f});
        if (i % 5 == 0) {
            o.AddComponent<Button>();
        }
    }
    for (int i = 0; i < 10; ++i, ++elements) {
        auto& o = ui.CreateChild(Format("Label {0}", i));
        auto& r = o.AddComponent<UIRect>();
        r.SetAnchors({0, 1}, {1, 1});
        r.SetSizeDelta({-100, 90});
        r.SetAnchoredPosition({0, -80.0f - i * 100});
        auto& t = o.AddComponent<Text>();
        t.SetFontSize(56);
        t.SetText(Format("<color=#B791B7>{0}</color>/12 found", i));
    }
    (void)elements;
}

// Collects what one engine frame asked SDL to draw, as plain copies.
struct Copy {
    // Not owned. Null when the engine drew without a texture, until main puts a white one in its
    // place.
    const Texture* texture;
    SDL_Rect src;
    // The box before rotation, in SDL's coordinates with y pointing down.
    SDL_FRect dst;
    // Degrees, clockwise on screen, as SDL takes them.
    double angle;
    int flip;
    Color color;
};

// Stands in for the engine's draw context: a quad becomes a Copy, in the order drawn. Triangles
// are only counted, so the bare loop does not replay them; main prints their number.
class Recorder final : public IDrawContext {
  public:
    std::vector<Copy> copies;
    int triangles = 0;
    // Corners come with y up: c[0] to c[3] is the width edge, c[0] to c[1] the height edge, c[2]
    // the corner opposite c[0]. Corners (100,200), (100,320), (300,320), (300,200) give a 200x120
    // box centred on (200,260), so dst starts at x 100, y 1920 - 260 - 60 = 1600, with angle 0.
    void DrawQuad(const Texture* texture, Rect src, const Vector2 c[4], Color color, QuadFlip flip) override {
        Vector2 ex = c[3] - c[0], ey = c[1] - c[0];
        float w = ex.Length(), h = ey.Length();
        int f = static_cast<int>(flip);
        // Lengths lose the sign of a mirrored quad; a negative cross product reveals it. Bit 2 is
        // SDL's vertical flip, and the xor cancels one already set. A quad mirrored in x gets a
        // half turn plus this flip, which together are a horizontal mirror.
        if (ex.x * ey.y - ex.y * ey.x < 0) {
            f ^= 2;
        }
        // SDL turns a copy about the centre of its box, so the box is laid out unrotated around
        // the quad's centre. The angle changes sign because y changes direction.
        Vector2 centre = (c[0] + c[2]) * 0.5f;
        copies.push_back({texture,
                          {static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
                           static_cast<int>(src.height)},
                          {centre.x - w / 2, (kHeight - centre.y) - h / 2, w, h},
                          -std::atan2(ex.y, ex.x) * kRad2Deg,
                          f,
                          color});
    }
    void DrawTriangles(const Texture*, const DrawVertex*, int, const int*, int indexCount) override {
        triangles += indexCount / 3;
    }
    Vector2 TargetSize() const override { return {kWidth, kHeight}; }
};

struct Samples {
    std::vector<double> ms;
    // Nearest rank on a sorted copy, so the samples keep their run order. With 300 samples p50 is
    // index 149 and p99 index 296. Expects p above 0; no samples give 0.
    double Percentile(double p) const {
        if (ms.empty()) {
            return 0;
        }
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        auto i = static_cast<std::size_t>(std::ceil(p / 100.0 * s.size())) - 1;
        return s[std::min(i, s.size() - 1)];
    }
};

struct Bench {
    SDL_Window* window = nullptr;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<RenderSystem> renderer;
    SDL_Renderer* bare = nullptr;  // the same SDL renderer, driven directly
    std::vector<Copy> copies;
    // Keyed by the engine texture's address, so those textures must outlive the map's use. The SDL
    // textures are owned here and main destroys them.
    std::unordered_map<const Texture*, SDL_Texture*> bareTextures;
    Samples engineFrames, bareFrames;
    std::vector<std::shared_ptr<Texture>> keep;
};

// Benchmark functions receive only their State, so they reach the shared data through this. It
// points at a local of main, set before any benchmark runs.
Bench* g_bench = nullptr;

// SDL queues its draw commands; a read forces them out and waits for the result. The pixel's value
// is ignored. The 4 is the byte length of a one-pixel row.
void SyncGpu(SDL_Renderer* r) {
    std::uint32_t px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
}

void BareFrame(Bench& b) {
    // The engine draws through the same SDL renderer between runs, so the draw colour is set again
    // for the clear.
    SDL_SetRenderDrawColor(b.bare, 0, 0, 0, 255);
    SDL_RenderClear(b.bare);
    for (const Copy& c : b.copies) {
        // main has made an entry for each recorded texture; a missing key would insert a null one
        // here.
        SDL_Texture* t = b.bareTextures[c.texture];
        // Tint and alpha belong to the SDL texture, not to the copy. Sprites sharing a texture
        // differ in alpha (0.8 or 1), so both are set before each draw.
        SDL_SetTextureColorMod(t, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b));
        SDL_SetTextureAlphaMod(t, Byte(c.color.a));
        // Rounding noise in the angle becomes exactly 0, so an upright quad is not drawn as a
        // rotated one.
        SDL_RenderCopyExF(b.bare, t, &c.src, &c.dst, std::fabs(c.angle) < 1e-4 ? 0.0 : c.angle, nullptr,
                          static_cast<SDL_RendererFlip>(c.flip));
    }
    SDL_RenderPresent(b.bare);
    SyncGpu(b.bare);  // after presenting, as the engine's frame does
}

// Step also draws, since main installed the renderer in the runtime's loop. The fixed time step
// makes the scene advance equally however long a frame really takes.
void EngineFrame(Bench& b) {
    b.runtime->Step(1.0 / 60.0);
    SyncGpu(b.renderer->Handle());
}

template <typename F>
double TimeMs(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BareSdlLoop(benchmark::State& state) {
    Bench& b = *g_bench;
    for (auto _ : state) {
        double ms = TimeMs([&] { BareFrame(b); });
        // Kept in milliseconds for the percentiles, which span all runs of this loop; the library
        // gets the same time in seconds.
        b.bareFrames.ms.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_EngineFrame(benchmark::State& state) {
    Bench& b = *g_bench;
    for (auto _ : state) {
        double ms = TimeMs([&] { EngineFrame(b); });
        b.engineFrames.ms.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    bool software = false;
    std::string screenshot;
    // Collects the arguments not handled here for the benchmark library, which expects the program
    // name first.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // Text that is not a number reads as 0 and so becomes 10 frames.
            frames = std::max(10, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--software") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Must come before SDL_Init, which picks the video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Bench b;
    g_bench = &b;
    b.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    b.runtime = std::make_unique<Runtime>();
    b.renderer =
        RenderSystem::ForWindow(b.window, software ? RendererKind::Software : RendererKind::Accelerated);
    if (!b.renderer) {
        return 1;
    }
    b.renderer->Install(b.runtime->Loop());
    b.bare = b.renderer->Handle();
    BuildScene();
    // The capture is requested before the step that draws the frame and saved after it.
    if (!screenshot.empty()) {
        b.renderer->RequestCapture();
    }
    b.runtime->Step(1.0 / 60.0);  // first frame: layout, glyphs, uploads
    if (!screenshot.empty()) {
        b.renderer->SaveScreenshot(screenshot);
    }

    // Record the frame the engine draws, then give the bare loop its own copies of the same textures.
    Recorder rec;
    DrawList list;
    Camera* cam = Camera::Main();
    list.Build(*b.runtime, cam);
    Affine2D view = WorldToScreenMatrix(*cam);
    // Sprites first, then canvases, so the copies keep the overlay on top. Sprites need the
    // camera's matrix; UI items carry their own.
    for (SpriteRenderer* s : list.Sprites()) {
        s->Draw(rec, view);
    }
    for (std::size_t i = 0; i < list.CanvasCount(); ++i) {
        for (const UIDrawItem& item : list.Canvas(i).items) {
            item.graphic->Draw(rec, item.localToScreen, item.rect, item.group.opacity);
        }
    }
    auto white = Texture::Solid(1, 1, Color::White());
    b.keep.push_back(white);
    for (Copy& c : rec.copies) {
        // A draw without a texture is a plain fill: white multiplied by the copy's colour gives
        // that colour.
        if (c.texture == nullptr) {
            c.texture = white.get();
        }
        // One SDL texture per distinct engine texture: the 50 cats share five. Blending and
        // filtering are set to do the same work as the engine's draws.
        if (!b.bareTextures.count(c.texture)) {
            SDL_Texture* t = SDL_CreateTexture(b.bare, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               c.texture->Width(), c.texture->Height());
            SDL_UpdateTexture(t, nullptr, c.texture->Pixels().data(), c.texture->Width() * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, c.texture->Filter() == TextureFilter::Nearest ? SDL_ScaleModeNearest
                                                                                     : SDL_ScaleModeLinear);
            b.bareTextures[c.texture] = t;
        }
    }
    // Copied only now, after the null textures were replaced.
    b.copies = rec.copies;
    std::printf("renderer %s, %zu copies per frame (%d triangles), %d engine draw calls\n",
                b.renderer->RendererName().c_str(), b.copies.size(), rec.triangles,
                b.renderer->DrawCallCount());

    // These frames bypass TimeMs, so first-use costs stay out of the samples.
    for (int i = 0; i < 20; ++i) {  // warm both paths
        BareFrame(b);
        EngineFrame(b);
    }
    int argcRest = static_cast<int>(rest.size());
    benchmark::Initialize(&argcRest, rest.data());
    // Alternate short runs of each so drift in the machine's speed hits both alike.
    int block = std::max(1, frames / 5);
    // With 300 frames a block is 60, giving ten runs that alternate bare, engine, bare and so on.
    // The division drops a remainder: 303 frames also give 60.
    for (int rep = 0; rep < 5; ++rep) {
        benchmark::RegisterBenchmark("BareSdlLoop", BM_BareSdlLoop)
            ->Iterations(block)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("EngineFrame", BM_EngineFrame)
            ->Iterations(block)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double bareP50 = b.bareFrames.Percentile(50), engineP50 = b.engineFrames.Percentile(50);
    std::printf("bare SDL loop: p50 %.3f ms, p99 %.3f ms (%zu frames)\n", bareP50,
                b.bareFrames.Percentile(99), b.bareFrames.ms.size());
    std::printf("engine frame:  p50 %.3f ms, p99 %.3f ms (%zu frames)\n", engineP50,
                b.engineFrames.Percentile(99), b.engineFrames.ms.size());
    // A benchmark filter can leave the bare loop without samples; its p50 is then 0 and the ratio
    // prints as 0.
    std::printf("ratio engine / bare (p50): %.3f\n", bareP50 > 0 ? engineP50 / bareP50 : 0.0);

    // Destroying an SDL renderer frees its textures too, so these go first, while their pointers
    // are valid. The renderer then goes before the runtime whose loop it was installed in, and
    // before its window.
    for (auto& [tex, t] : b.bareTextures) {
        SDL_DestroyTexture(t);
    }
    b.bareTextures.clear();
    b.renderer.reset();
    b.runtime.reset();
    SDL_DestroyWindow(b.window);
    SDL_Quit();
    return 0;
}
