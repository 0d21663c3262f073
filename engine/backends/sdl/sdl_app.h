#pragma once
// The SDL2 host of a runtime: a resizable portrait window (or an offscreen one with --headless), the render
// system installed in the loop, platform events turned into loop notices and pointer events, a frame loop
// and a screenshot of the last frame.
//   Minimise or focus loss: the loop goes to the background (FocusChanged(false) on focus loss); restore
//   or focus gain: back to the foreground (FocusChanged(true)). Closing the window requests a quit.
//   Mouse and touch input go to PointerEvents (render pixels, origin bottom-left).
// Events are pumped before every frame, outside the loop's stages, so the queue is full when the Input
// stage runs and notices keep arriving while the loop is in the background (when it runs no stages).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backends/sdl/render_system.h"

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
    void SetScreenshotPath(std::string path) { _screenshotPath = std::move(path); }
    // Writes the last captured frame; false with an error line.
    bool SaveScreenshot(const std::string& path);

    RenderSystem* Renderer() { return _renderer.get(); }
    SDL_Window* Window() { return _window; }
    std::uint64_t FramesRun() const { return _framesRun; }

    // Screen pixels (origin bottom-left) of a window position in points.
    Vector2 WindowToScreen(float x, float y) const;
    void HandleEvent(const SDL_Event& e);

  private:
    Runtime& _runtime;
    SdlAppOptions _options;
    SDL_Window* _window = nullptr;
    std::unique_ptr<RenderSystem> _renderer;
    bool _videoInitialised = false;
    std::string _screenshotPath;
    std::uint64_t _framesRun = 0;
    bool _minimised = false;
    bool _focused = true;
};

}  // namespace engine
