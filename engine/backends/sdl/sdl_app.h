#pragma once
// The SDL2 host of a runtime: a resizable portrait window (or an offscreen one with --headless), the render
// system installed in the loop, platform events turned into loop notices and pointer events, a frame loop
// and a screenshot of the last frame.
//   Minimise or focus loss: the loop goes to the background (FocusChanged(false) on focus loss); restore
//   or focus gain: back to the foreground (FocusChanged(true)). Closing the window requests a quit.
//   Mouse and touch input go to PointerEvents (render pixels, origin bottom-left).
// Events are pumped before every frame, outside the loop's stages, so the queue is full when the Input
// stage runs and notices keep arriving while the loop is in the background (when it runs no stages).
//
// Two drivers of the same frame: Run loops and paces itself (desktop, tests, --frames); RunHosted hands
// the frames to the host, which in a browser calls StepFrame once per animation frame and gets control back
// in between. In a browser the page's visibility stands for focus (hidden: focus lost and background;
// visible: back), window blur is ignored, and PageHiding is raised when the page is hidden or left, the
// last moment anything is sure to run.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/backends/sdl/render_system.h"
#include "engine/base/event.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Runtime;

struct SdlAppOptions {
    // Offscreen video driver, fixed 1/60 s steps and no pacing.
    bool headless = false;
    // The software renderer even where an accelerated one exists (deterministic pixels).
    bool softwareRenderer = false;
    int width = 540;  // window points
    int height = 960;
    bool highDpi = true;
    std::string title;  // the program names its window
    // A windowed loop whose frame changed nothing on screen (no input, no routine due, no tile on its way,
    // the picture the same) waits for the next event, or until a routine is due, instead of running
    // frames. Headless runs never wait.
    bool sleepWhenIdle = true;
};

class SdlApp {
  public:
    explicit SdlApp(Runtime& runtime);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Opens the window and the renderer and installs drawing into the loop; false with an error line.
    bool Open(const SdlAppOptions& options = {});
    void Close();
    bool IsOpen() const { return _window != nullptr; }

    // Handles every pending platform event.
    void PumpEvents();
    // Runs `frames` frames (0: until a quit is requested). Headless frames are 1/60 s of game time each and
    // run as fast as they can; windowed frames follow the real clock at the loop's target frame rate.
    // With a screenshot path set, the last frame is written there when the run ends.
    void Run(std::uint64_t frames = 0);
    // One frame: pending events, then the loop's stages with the real time since the previous frame (capped;
    // 1/60 s headless). False once a quit has been requested.
    bool StepFrame();
    // Runs frames until a quit is requested, then calls `ended`. In a browser it returns at once and the
    // page's animation frames drive StepFrame; desktop runs them here (as Run(0)).
    void RunHosted(std::function<void()> ended);
    // The page is being hidden or left (browser only): save what must survive.
    Event<>& PageHiding() { return _pageHiding; }
    // What the page's lifecycle listeners call: 0 visible, 1 hidden, 2 left (pagehide).
    void OnPageLifecycle(int state);
    void SetScreenshotPath(std::string path) { _screenshotPath = std::move(path); }
    // Writes the last captured frame; false with an error line.
    bool SaveScreenshot(const std::string& path);

    RenderSystem* Renderer() { return _renderer.get(); }
    SDL_Window* Window() { return _window; }
    std::uint64_t FramesRun() const { return _framesRun; }

    // Frames after which a windowed run waited for an event, and the seconds it waited in all.
    std::uint64_t IdleWaits() const { return _idleWaits; }
    double IdleSeconds() const { return _idleSeconds; }

    // Screen pixels (origin bottom-left) of a window position in points.
    Vector2 WindowToScreen(float x, float y) const;
    void HandleEvent(const SDL_Event& e);

  private:
    // The browser's per-frame callback, and what runs after the last hosted frame.
    static void HostFrame(void* app);
    void EndHosted();
    // How long a windowed run may wait after a frame that changed nothing (0: not at all). `eventsBefore`
    // and `skippedBefore` are the counts when the frame began.
    double IdleWait(std::uint64_t eventsBefore, std::uint64_t skippedBefore) const;

    Runtime& _runtime;
    SdlAppOptions _options;
    SDL_Window* _window = nullptr;
    std::unique_ptr<RenderSystem> _renderer;
    bool _videoInitialised = false;
    std::string _screenshotPath;
    std::uint64_t _framesRun = 0;
    bool _minimised = false;
    bool _focused = true;
    // StepFrame's clock: when the previous frame began.
    std::chrono::steady_clock::time_point _lastStep;
    bool _stepped = false;
    std::function<void()> _ended;
    Event<> _pageHiding;
    bool _pageHidden = false;
    std::uint64_t _eventsSeen = 0;
    bool _redrawNext = false;  // the window lost its pixels (exposed): the next frame draws whatever it is
    std::uint64_t _idleWaits = 0;
    double _idleSeconds = 0;
};

}  // namespace engine
