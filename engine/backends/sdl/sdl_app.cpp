#include "engine/backends/sdl/sdl_app.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/audio_clip.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/pointer_events.h"
#include "engine/render/tile_cache.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;  // seconds
constexpr double kLongestStep = 0.25;          // seconds; a stall must not become one giant step
// The longest an idle windowed loop waits between frames: what counts time in its own update (rather than
// in a routine's wait) is at most this late, and a condition a routine polls is checked this often.
constexpr double kLongestIdleWait = 0.1;  // seconds

// The video system starts once per process and stays up. Quitting it (or destroying the last GL window)
// unloads the GL driver, which leaves its allocations behind; keeping the driver loaded avoids that.
bool EnsureVideo(bool headless) {
    static bool started = false;
    if (started) {
        return true;
    }
    if (headless) {
        // Set explicitly: without a display and without this SDL tries X11/Wayland first and complains.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(Format("SDL: cannot start the video system: {0}", SDL_GetError()));
        return false;
    }
    RenderSystem::RequestGlContextAttributes();
    SDL_GL_LoadLibrary(nullptr);  // may fail (no GL at all): the software renderer still works
    started = true;
    return true;
}
#ifdef __EMSCRIPTEN__
// The one hosted app of the page; the page's listeners reach it through engine_page_lifecycle.
SdlApp* g_hosted = nullptr;

// visibilitychange (hidden or visible) and pagehide; installed once per page.
// clang-format off
EM_JS(void, ListenToPageLifecycle, (), {
    document.addEventListener('visibilitychange', function() { _engine_page_lifecycle(document.hidden ? 1 : 0); });
    window.addEventListener('pagehide', function() { _engine_page_lifecycle(2); });
});
// clang-format on
#endif
}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_lifecycle(int state) {
    if (g_hosted != nullptr) {
        g_hosted->OnPageLifecycle(state);
    }
}
#endif

SdlApp::SdlApp(Runtime& runtime) : _runtime(runtime) {}

SdlApp::~SdlApp() {
#ifdef __EMSCRIPTEN__
    if (g_hosted == this) {
        // The browser holds a raw pointer to this app and would keep calling HostFrame with it
        // after the destructor.
        emscripten_cancel_main_loop();
        g_hosted = nullptr;
    }
#endif
    Close();
}

bool SdlApp::Open(const SdlAppOptions& options) {
    Close();
    _options = options;
    if (!EnsureVideo(options.headless)) {
        return false;
    }
    _videoInitialised = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.highDpi) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    if (options.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (_window == nullptr) {
        Log::Error(Format("SDL: cannot open a window: {0}", SDL_GetError()));
        Close();
        return false;
    }
    _renderer = RenderSystem::ForWindow(
        _window, options.softwareRenderer ? RendererKind::Software : RendererKind::Accelerated);
    if (!_renderer) {
        Close();
        return false;
    }
    _renderer->SetWaitForFrames(options.headless);
    // A window keeps showing its last picture, so a frame that would draw it again need not; that is
    // also how an idle frame is told apart.
    _renderer->SetSkipUnchangedFrames(!options.headless && options.sleepWhenIdle);
    // Real frames: a long clip decodes beside them rather than in one of them.
    AudioClipLoad::SetDecodeBesideFrames(!options.headless);
    _renderer->Install(_runtime.Loop());
    _minimised = false;
    _focused = true;
    Log::Info(Format("SDL: {0} window {1}x{2} with the {3} renderer",
                     options.headless ? "offscreen" : "desktop", options.width, options.height,
                     _renderer->RendererName()));
    return true;
}

void SdlApp::Close() {
    // The renderer goes before the window it draws to. Its destructor also unhooks it from the
    // loop, so steps taken after Close no longer draw.
    _renderer.reset();
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    // Stops only this app's pumping; SDL's video system itself stays up for the process.
    _videoInitialised = false;
}

// Converts window coordinates (y down) to render pixels (y up). The two differ in scale on
// high-density displays: in an 800x600 window with a 1600x1200 target, (100, 50) becomes (200,
// 1100). With no renderer the window's own size is the target and the scale is 1.
Vector2 SdlApp::WindowToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    if (_window != nullptr) {
        SDL_GetWindowSize(_window, &ww, &wh);
    }
    Vector2 target =
        _renderer ? _renderer->TargetSize() : Vector2{static_cast<float>(ww), static_cast<float>(wh)};
    float sx = ww > 0 ? target.x / ww : 1;
    float sy = wh > 0 ? target.y / wh : 1;
    return {x * sx, target.y - y * sy};
}

void SdlApp::HandleEvent(const SDL_Event& e) {
    MainLoop& loop = _runtime.Loop();
    ++_eventsSeen;
    bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    switch (e.type) {
        case SDL_QUIT:
            loop.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            loop.SetInBackground(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            loop.SetInBackground(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    loop.RequestQuit();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    _redrawNext = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    _minimised = true;
                    loop.SetInBackground(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    _minimised = false;
                    if (_focused) {
                        loop.SetInBackground(false);
                    }
                    break;
#ifdef __EMSCRIPTEN__
                // A page's blur (another tab's devtools, the address bar) is not the player leaving; the
                // page's visibility is, and OnPageLifecycle handles it as it happens.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    break;
#else
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _focused = false;
                    loop.FocusChanged().Raise(false);
                    loop.SetInBackground(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    _focused = true;
                    loop.FocusChanged().Raise(true);
                    if (!_minimised) {
                        loop.SetInBackground(false);
                    }
                    break;
#endif
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) {  // touches come as finger events
                Vector2 at = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                PointerEvent p = e.type == SDL_MOUSEBUTTONDOWN ? MakePointerDown(kMousePointerId, at, ctrl)
                                                               : MakePointerUp(kMousePointerId, at, ctrl);
                p.button = e.button.button;  // the maker assumes the left one
                PointerEvents::Push(p);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Vector2 at = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                PointerEvents::Push(MakePointerMove(kMousePointerId, at, ctrl));
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                Vector2 at = WindowToScreen(static_cast<float>(mx), static_cast<float>(my));
                float steps =
                    e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                PointerEvents::Push(MakePointerWheel(at, steps, ctrl));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (id < 0) {
                id = -id;  // keep -1 for the mouse
            }
            // Finger positions are normalised to the window.
            Vector2 target = _renderer ? _renderer->TargetSize() : Vector2{1, 1};
            Vector2 at{e.tfinger.x * target.x, target.y - e.tfinger.y * target.y};
            PointerEvents::Push(e.type == SDL_FINGERDOWN ? MakePointerDown(id, at, ctrl)
                                : e.type == SDL_FINGERUP ? MakePointerUp(id, at, ctrl)
                                                         : MakePointerMove(id, at, ctrl));
            break;
        }
        default:
            break;
    }
}

// Empties SDL's queue in one go, so a step sees all the input that had arrived by then. Does
// nothing until Open has succeeded.
void SdlApp::PumpEvents() {
    if (!_videoInitialised) {
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        HandleEvent(e);
    }
}

void SdlApp::Run(std::uint64_t frames) {
    MainLoop& loop = _runtime.Loop();
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double dt = _options.headless ? kHeadlessFrame : 1.0 / std::max(1, loop.TargetFrameRate());
    std::uint64_t ran = 0;
    bool wantShot = !_screenshotPath.empty() && _renderer;
    while (frames == 0 || ran < frames) {
        auto frameStart = clock::now();
        const std::uint64_t eventsBefore = _eventsSeen;
        PumpEvents();
        const bool redraw = _redrawNext && _renderer && _options.sleepWhenIdle;
        if (redraw) {
            _renderer->SetSkipUnchangedFrames(false);
        }
        const std::uint64_t skippedBefore = _renderer ? _renderer->SkippedFrames() : 0;
        bool lastFrame = loop.QuitRequested() || (frames != 0 && ran + 1 == frames);
        if (wantShot && (lastFrame || frames == 0 || !_options.headless)) {
            // A window's frame is gone once presented, so read back the frame that may turn out to be the
            // last.
            _renderer->RequestCapture();
        }
        loop.Step(dt);
        ++ran;
        ++_framesRun;
        if (redraw) {
            _renderer->SetSkipUnchangedFrames(true);
            _redrawNext = false;
        }
        if (loop.QuitRequested()) {
            break;
        }
        if (_options.headless) {
            continue;
        }
        const double idle = IdleWait(eventsBefore, skippedBefore);
        int fps = loop.TargetFrameRate();
        const auto budget = std::chrono::duration<double>(fps > 0 ? 1.0 / fps : 0.0);
        const auto spent = clock::now() - frameStart;
        if (idle > budget.count()) {
            // Any event ends the wait (it stays queued for the next frame's pump).
            const auto left = std::chrono::duration<double>(idle) - spent;
            const int ms = static_cast<int>(std::chrono::duration<double, std::milli>(left).count());
            if (ms > 0) {
                const auto waitStart = clock::now();
                SDL_WaitEventTimeout(nullptr, ms);
                ++_idleWaits;
                _idleSeconds += std::chrono::duration<double>(clock::now() - waitStart).count();
            }
        } else if (spent < budget) {
            std::this_thread::sleep_for(budget - spent);
        }
        auto now = clock::now();
        dt = std::min(kLongestStep, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    if (wantShot) {
        SaveScreenshot(_screenshotPath);
    }
}

double SdlApp::IdleWait(std::uint64_t eventsBefore, std::uint64_t skippedBefore) const {
    if (!_options.sleepWhenIdle || !_renderer || _eventsSeen != eventsBefore || _redrawNext) {
        return 0;
    }
    MainLoop& loop = _runtime.Loop();
    // In the background no frame runs, so none draws; in the foreground the frame must have drawn nothing.
    const bool frameRan = !loop.InBackground() || loop.RunInBackground();
    if (frameRan && _renderer->SkippedFrames() == skippedBefore) {
        return 0;
    }
    if (const auto* tiles = _runtime.FindExtension<TileCache>(); tiles && tiles->Stats().pendingTiles > 0) {
        return 0;
    }
    return std::min(kLongestIdleWait, loop.Routines().SecondsUntilDue(kLongestIdleWait));
}

// Does one frame without sleeping, since the caller sets the pace. Returns false once a quit has
// been requested, which tells the caller to stop.
bool SdlApp::StepFrame() {
    MainLoop& loop = _runtime.Loop();
    const auto now = std::chrono::steady_clock::now();
    double dt = 1.0 / std::max(1, loop.TargetFrameRate());
    if (_options.headless) {
        // `_stepped` is false for the first frame and after a time away, when `_lastStep` is not a
        // usable start; the target rate's step then stands.
        dt = kHeadlessFrame;
    } else if (_stepped) {
        dt = std::min(kLongestStep, std::chrono::duration<double>(now - _lastStep).count());
    }
    _lastStep = now;
    _stepped = true;
    PumpEvents();
    loop.Step(dt);
    ++_framesRun;
    return !loop.QuitRequested();
}

// A static function with a plain pointer, because the browser loop takes a C callback. Nothing
// touches the app after EndHosted, which runs the caller's own code.
void SdlApp::HostFrame(void* app) {
    auto* self = static_cast<SdlApp*>(app);
    if (!self->StepFrame()) {
        self->EndHosted();
    }
}

void SdlApp::EndHosted() {
#ifdef __EMSCRIPTEN__
    emscripten_cancel_main_loop();
    if (g_hosted == this) {
        g_hosted = nullptr;
    }
#endif
    // Moved to a local and cleared before the call, so the callback can start a new hosted run
    // without its own `_ended` being overwritten, and is not run twice.
    auto ended = std::move(_ended);
    _ended = nullptr;
    if (ended) {
        ended();
    }
}

// In a browser this returns at once and the frames come later, so the app must outlive the call.
// Elsewhere it blocks until quit and then calls `ended` before returning.
void SdlApp::RunHosted(std::function<void()> ended) {
#ifdef __EMSCRIPTEN__
    // The page's listeners are never removed, so adding them on each run would report every change
    // several times.
    static bool listening = false;
    if (!listening) {
        ListenToPageLifecycle();
        listening = true;
    }
    g_hosted = this;
    _ended = std::move(ended);
    _stepped = false;
    // 0: the browser's animation frames, one frame each; false: return to the caller, whose stack is gone
    // once main returns (nothing the loop uses may live there).
    emscripten_set_main_loop_arg(&SdlApp::HostFrame, this, 0, false);
#else
    _ended = std::move(ended);
    Run(0);
    EndHosted();
#endif
}

// Keeps hidden and visible in pairs: focus and background change only when the state really flips.
// A visible notice without an earlier hidden one does nothing.
void SdlApp::OnPageLifecycle(int state) {
    MainLoop& loop = _runtime.Loop();
    if (state == 0) {
        if (_pageHidden) {
            _pageHidden = false;
            _stepped = false;  // the time away is not one long frame
            loop.FocusChanged().Raise(true);
            loop.SetInBackground(false);
        }
        return;
    }
    if (state == 1 && !_pageHidden) {
        _pageHidden = true;
        loop.FocusChanged().Raise(false);
        loop.SetInBackground(true);
    }
    // Raised for both hidden and pagehide, even if the page was hidden already, so one departure
    // can raise it twice and handlers must cope with repeats.
    _pageHiding.Raise();
}

// The path is logged only after a successful write; the renderer logs its own failures, so none is
// added here.
bool SdlApp::SaveScreenshot(const std::string& path) {
    if (!_renderer) {
        Log::Error(Format("Screenshot: no renderer for '{0}'", path));
        return false;
    }
    if (!_renderer->SaveScreenshot(path)) {
        return false;
    }
    Log::Info(Format("Screenshot written to {0}", path));
    return true;
}

}  // namespace engine
