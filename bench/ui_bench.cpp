// The UI service opening and closing an alert with its shroud over a busy screen, in the SDL set-up of the
// render benchmark (a 1080x1920 offscreen window, the accelerated renderer unless --software). Each cycle
// dispatches ShowAlert, runs the frames of the fade-in and half a second open, taps the negative answer and
// runs the frames of the close until the dialog and its shroud are gone. Every frame is timed (Step plus
// one pixel read back, so the GPU work ends inside the frame) and its allocations are counted.
// Prints frame time p50 / p99 / max, the frames over the 16.7 ms budget of 60 fps, the main thread's CPU
// time per frame, and the allocations per frame of the screen alone, of the frames between the ShowAlert
// call and the answer (opening, open), of the closing frames, and of the one frame per cycle in which the
// dialog finishes closing (its log line and the engine's free list).
// Flags: --cycles N (default 20), --software, --screenshot FILE.png (the open alert).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/frame_samples.h"
#include "core/app.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/base_view_controller.h"
#include "core/ui/ui_service.h"
#include "core/ui/ui_templates.h"
#include "engine/backends/sdl/render_system.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/screen.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/counting_allocator.h"

// Allocation counting: this thread's, while a frame runs.

namespace {

using namespace Vant::Games::Core;
using engine::Color;
using engine::SceneObject;
using Vant::Games::Core::Services::UIService;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr double kFrame = 1.0 / 60.0;  // seconds
constexpr double kBudgetMs = 16.7;

// The views inject an audio service; this one plays nothing.
class SilentAudioService : public Service, public Services::IAudioService {
    VANT_INJECTION_ALIAS(Services::IAudioService);
    VANT_INJECT(SilentAudioService, Service);

  public:
    bool IsSoundEnabled() const override { return false; }
    void SetIsSoundEnabled(bool) override {}
    bool IsMusicEnabled() const override { return false; }
    void SetIsMusicEnabled(bool) override {}
    std::vector<engine::AudioClipRef>& SoundClips() override { return _clips; }
    std::vector<engine::AudioClipRef>& MusicClips() override { return _clips; }
    void PlaySound(const std::string&, bool, bool) override {}
    void PlaySound(const engine::AudioClipRef&, bool, bool) override {}
    void PlaySound(SceneObject*, const std::string&, bool, bool) override {}
    void PlaySound(SceneObject*, const engine::AudioClipRef&, bool, bool) override {}
    void PlayMusic(const std::string&, bool, bool, float) override {}
    void PlayMusic(const engine::AudioClipRef&, bool, bool, float) override {}
    void StopMusic(bool) override {}

  private:
    std::vector<engine::AudioClipRef> _clips;
};

class BenchScreen : public BaseViewController {};

// A screen like a game screen: a backdrop, twenty tiles and ten labels.
void BuildBenchScreen(SceneObject& root) {
    root.AddComponent<engine::UIRect>().Stretch();
    auto& group = root.AddComponent<engine::OpacityGroup>();
    auto& view = root.AddComponent<BenchScreen>();
    view.viewType = ViewType::Screen;
    view.viewGroup = &group;
    auto& backdrop = root.CreateChild("Backdrop");
    backdrop.AddComponent<engine::UIRect>().Stretch();
    backdrop.AddComponent<engine::Image>().SetColor({0.95f, 0.78f, 0.42f, 1});
    for (int i = 0; i < 20; ++i) {
        auto& o = root.CreateChild(engine::Format("Tile {0}", i));
        auto& r = o.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.SetSizeDelta({200, 120});
        r.SetAnchoredPosition({140.0f + (i % 4) * 260, 300.0f + (i / 4) * 150});
        o.AddComponent<engine::Image>().SetColor({0.3f + 0.03f * i, 0.6f, 0.5f, 0.9f});
    }
    for (int i = 0; i < 10; ++i) {
        auto& o = root.CreateChild(engine::Format("Label {0}", i));
        auto& r = o.AddComponent<engine::UIRect>();
        r.SetAnchors({0, 1}, {1, 1});
        r.SetSizeDelta({-100, 90});
        r.SetAnchoredPosition({0, -80.0f - i * 100});
        auto& t = o.AddComponent<engine::Text>();
        t.SetFontSize(56);
        t.SetText(engine::Format("<color=#B791B7>{0}</color>/12 found", i));
    }
}

struct Bench {
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::RenderSystem> renderer;
    UIService* ui = nullptr;
    Samples frames;
    Samples idleFrames;  // the screen alone, before each alert
    // Main-thread CPU time of the same frames: what the engine and the UI framework cost, apart from the
    // rasteriser's own threads (Mesa's software GL draws on worker threads, so a busy machine stretches the
    // wall time without the frame doing more work).
    Samples frameCpu, idleCpu;
    std::uint64_t allocationsIdle = 0;
    std::uint64_t allocationsOpening = 0;  // frames between ShowAlert and the answer: opening...
    std::uint64_t allocationsOpen = 0;     // ...and open
    std::uint64_t allocationsClosing = 0;  // closing frames before the last
    std::uint64_t allocationsClosedFrame = 0;
    std::uint64_t closedFrames = 0;
    double showCallMs = 0, answerCallMs = 0;
    int cycles = 0;
};

Bench* g_bench = nullptr;

void SyncGpu(SDL_Renderer* r) {
    std::uint32_t px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
}

template <typename F>
double TimeMs(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// One timed, counted frame.
double Frame(Bench& b, std::uint64_t& allocations, Samples* into = nullptr) {
    testsupport::CountThisThread(true);
    const double cpu0 = ThreadCpuMs();
    double ms = TimeMs([&] {
        b.runtime->Step(kFrame);
        SyncGpu(b.renderer->Handle());
    });
    const double cpu = ThreadCpuMs() - cpu0;
    testsupport::CountThisThread(false);
    allocations += static_cast<std::uint64_t>(testsupport::ThisThreadAllocations());
    (into ? *into : b.frames).ms.push_back(ms);
    (into ? b.idleCpu : b.frameCpu).ms.push_back(cpu);
    return ms;
}

AlertDialog* OpenAlert(Bench& b) {
    ShowAlert signal;
    signal.AlertType = AlertDialogType::YesNo;
    signal.Title = "Restart level?";
    signal.Message = "Every cat you found in this picture will hide again.";
    signal.PositiveButtonText = "Restart";
    signal.NegativeButtonText = "Cancel";
    AlertDialog* alert = nullptr;
    b.showCallMs += TimeMs([&] {
        App::Instance()->Dispatch(signal);
        alert = dynamic_cast<AlertDialog*>(b.ui->GetLastDialog());
    });
    return alert;
}

// One cycle; returns the time of its frames (the benchmark's manual time).
double Cycle(Bench& b) {
    double total = 0;
    for (int i = 0; i < 30; ++i) {
        Frame(b, b.allocationsIdle, &b.idleFrames);
    }
    AlertDialog* alert = OpenAlert(b);
    if (alert == nullptr) {
        return 0;
    }
    engine::Weak<SceneObject> dialog(&alert->Object());
    for (int i = 0; i < 15; ++i) {  // the 0.25 s fade-in
        total += Frame(b, b.allocationsOpening);
    }
    for (int i = 0; i < 30; ++i) {  // half a second open
        total += Frame(b, b.allocationsOpen);
    }
    b.answerCallMs += TimeMs([&] { alert->negativeButton->Click(); });
    while (dialog) {
        std::uint64_t allocations = 0;
        total += Frame(b, allocations);
        if (dialog) {
            b.allocationsClosing += allocations;
        } else {
            b.allocationsClosedFrame += allocations;
            ++b.closedFrames;
        }
    }
    for (int i = 0; i < 5; ++i) {  // the shroud's fade-out ends with the dialog's
        total += Frame(b, b.allocationsClosing);
    }
    ++b.cycles;
    return total;
}

void BM_DialogCycle(benchmark::State& state) {
    Bench& b = *g_bench;
    for (auto _ : state) {
        state.SetIterationTime(Cycle(b) / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = 20;
    bool software = false;
    std::string screenshot;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cycles") == 0 && i + 1 < argc) {
            cycles = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--software") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    engine::ScopedLogCapture quiet;  // the service's log lines are part of the work, not of the output
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // The host reads its settings records from a folder of its own.
    auto assets =
        std::filesystem::temp_directory_path() / engine::Format("peekaboo-ui-bench-{0}", ::getpid());
    std::filesystem::create_directories(assets / "Settings");
    std::ofstream(assets / "Settings/CoreSettings.json")
        << R"({"class":"CoreSettings","CoreSettingsList":["Settings/UISystemSettings"]})";
    std::ofstream(assets / "Settings/UISystemSettings.json")
        << R"({"class":"UISystemSettings","shroudTemplate":"Shroud","uiLockerTemplate":"UILocker",)"
        << R"("names":["AlertDialog","BenchScreen"],"templates":["AlertDialog","BenchScreen"]})";
    engine::Resources::Shared().SetRoot(assets);

    Bench b;
    g_bench = &b;
    b.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    b.runtime = std::make_unique<engine::Runtime>();
    engine::Screen::SetSize(kWidth, kHeight);
    b.renderer = engine::RenderSystem::ForWindow(
        b.window, software ? engine::RendererKind::Software : engine::RendererKind::Accelerated);
    if (!b.renderer) {
        return 1;
    }
    b.renderer->Install(b.runtime->Loop());
    RegisterUITemplates(b.runtime->GetTemplates());
    b.runtime->GetTemplates().Register("BenchScreen", &BuildBenchScreen);
    App::SetServiceRegistry({ServiceRegistration::Of<UIService>("UIService"),
                             ServiceRegistration::Of<SilentAudioService>("SilentAudioService")});
    App::InstallAutoStart();
    b.runtime->RegisterScene(0, "Bench", nullptr);
    b.runtime->Boot(0);
    b.runtime->Step(kFrame);  // the host's start-up
    if (!App::Initialized()) {
        std::fprintf(stderr, "the host did not start\n");
        return 1;
    }
    b.ui = App::Instance()->Object().GetComponent<UIService>();
    CreateUIRoots(*b.ui);
    App::Instance()->Dispatch(ShowView{{}, ViewCreationOptions::None, "BenchScreen"});
    std::printf("renderer %s\n", b.renderer->RendererName().c_str());

    // Warm up: glyphs, texture uploads and the engine's lists grow once.
    for (int i = 0; i < 2; ++i) {
        Cycle(b);
    }
    if (!screenshot.empty()) {
        AlertDialog* alert = OpenAlert(b);
        for (int i = 0; i < 30; ++i) {
            b.runtime->Step(kFrame);
        }
        b.renderer->RequestCapture();
        b.runtime->Step(kFrame);
        b.renderer->SaveScreenshot(screenshot);
        alert->CloseDialog(true);
        for (int i = 0; i < 30; ++i) {
            b.runtime->Step(kFrame);
        }
    }
    // Only the measured cycles count.
    b.frames.ms.clear();
    b.idleFrames.ms.clear();
    b.frameCpu.ms.clear();
    b.idleCpu.ms.clear();
    b.allocationsIdle = b.allocationsOpen = b.allocationsOpening = b.allocationsClosing =
        b.allocationsClosedFrame = b.closedFrames = 0;
    b.showCallMs = b.answerCallMs = 0;
    b.cycles = 0;

    int argcRest = static_cast<int>(rest.size());
    benchmark::Initialize(&argcRest, rest.data());
    benchmark::RegisterBenchmark("DialogOpenCloseCycle", BM_DialogCycle)
        ->Iterations(cycles)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("frames: %zu in %d cycles; p50 %.3f ms, p99 %.3f ms, max %.3f ms; over %.1f ms: %zu\n",
                b.frames.ms.size(), b.cycles, b.frames.Percentile(50), b.frames.Percentile(99),
                b.frames.Max(), kBudgetMs, b.frames.Over(kBudgetMs));
    std::printf("screen alone: %zu frames; p50 %.3f ms, p99 %.3f ms, max %.3f ms; over %.1f ms: %zu\n",
                b.idleFrames.ms.size(), b.idleFrames.Percentile(50), b.idleFrames.Percentile(99),
                b.idleFrames.Max(), kBudgetMs, b.idleFrames.Over(kBudgetMs));
    std::printf(
        "main-thread CPU per frame: with the alert p50 %.3f ms, p99 %.3f ms, max %.3f ms; screen alone "
        "p50 %.3f ms, max %.3f ms\n",
        b.frameCpu.Percentile(50), b.frameCpu.Percentile(99), b.frameCpu.Max(), b.idleCpu.Percentile(50),
        b.idleCpu.Max());
    std::printf("ShowAlert call %.3f ms, answer call %.3f ms (mean)\n",
                b.cycles ? b.showCallMs / b.cycles : 0.0, b.cycles ? b.answerCallMs / b.cycles : 0.0);
    auto perFrame = [](std::uint64_t n, std::size_t frames) {
        return frames ? static_cast<double>(n) / static_cast<double>(frames) : 0.0;
    };
    const std::size_t openingFrames = static_cast<std::size_t>(b.cycles) * 15;
    const std::size_t openFrames = static_cast<std::size_t>(b.cycles) * 30;
    const std::size_t closingFrames = b.frames.ms.size() - openingFrames - openFrames - b.closedFrames;
    std::printf(
        "allocations per frame: screen alone %.2f, opening %.2f, open %.2f, closing %.2f; frame that "
        "closes %.1f\n",
        perFrame(b.allocationsIdle, b.idleFrames.ms.size()), perFrame(b.allocationsOpening, openingFrames),
        perFrame(b.allocationsOpen, openFrames), perFrame(b.allocationsClosing, closingFrames),
        perFrame(b.allocationsClosedFrame, b.closedFrames));

    App::SetServiceRegistry({});
    b.renderer.reset();
    b.runtime.reset();
    SDL_DestroyWindow(b.window);
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
    return 0;
}
