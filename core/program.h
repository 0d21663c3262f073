#pragma once
// The start of a program on the framework, the same for every game:
//
//   Program program({.name = "tap_dots", .title = "Tap the Dots", .dataFolderName = "tap-dots",
//                    .deviceIdSalt = "tap-dots-device:"});
//   if (!program.Open(options)) return 1;               // store, language, window, UI touches
//   program.GetRuntime().RegisterScene(0, "Dots", ...);  // the program's scenes and templates
//   program.Start(TapDotsServices());                    // the host's registry and automatic start
//   program.Run();                                       // --frames / --seconds, screenshot, Save()
//
// In a browser the host drives the frames: OpenThen waits for the page's storage before it opens, Run
// returns at once (the page's animation frames run the game; keep the program on the heap), and the store
// is saved whenever the page is hidden or left, since nothing after the last frame is sure to run there.
//
// Open puts the player's store in the data folder (--data-dir, else $XDG_DATA_HOME/<dataFolderName>),
// applies --language, points the resources at the program's assets, opens the window (offscreen with
// --headless) and hands presses over UI controls to them. Ctrl+C and SIGTERM end the run after the frame
// in progress, so the store is saved as on a normal quit. Destroying the program saves and closes the store
// and puts the process-wide settings back, so a test can start the same program again on the same folder.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/program_options.h"
#include "engine/scene/runtime.h"

namespace engine {
class SdlApp;
class UiTouchBridge;
}  // namespace engine

namespace Vant::Games::Core {

struct ProgramInfo {
    std::string name;   // log lines: "tap_dots: ..."
    std::string title;  // the window's
    // The store lives in a folder of this name; changing it would lose every player's store.
    std::string dataFolderName;
    // Mixed into the machine id before hashing it into the device id; changing it changes every id.
    std::string deviceIdSalt;
    // The root of the program's resources ("Settings/CoreSettings" is read under it); empty keeps the
    // engine's default root.
    std::filesystem::path assetsRoot;
};

class Program {
  public:
    explicit Program(ProgramInfo info);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with an error line when no window can be opened.
    [[nodiscard]] bool Open(const ProgramOptions& options);
    // Open for hosts that load the data folder first (the browser); `opened` gets Open's answer, at once
    // where there is nothing to wait for.
    void OpenThen(const ProgramOptions& options, std::function<void(bool ok)> opened);
    // Installs the service registry and the host's automatic start, then loads `firstScene`.
    void Start(std::vector<ServiceRegistration> registry, int firstScene = 0);
    // Runs the frames the options ask for (until a quit when they ask for none), writes the screenshot
    // when one was asked for and saves the store. In a browser it returns before the first frame.
    void Run();
    // Runs `frames` more frames (headless: 1/60 s of game time each) without the screenshot; for tests and
    // scripted runs.
    void RunFrames(std::uint64_t frames);

    engine::Runtime& GetRuntime() { return *_runtime; }
    // The window; valid after a successful Open.
    engine::SdlApp& Window() { return *_window; }
    const ProgramInfo& Info() const { return _info; }
    const ProgramOptions& Options() const { return _options; }
    const std::filesystem::path& DataFolder() const { return _dataFolder; }
    // The frames --frames or --seconds ask for; 0 for a run until quit. Seconds count at the loop's target
    // frame rate, or 60 when it is uncapped.
    std::uint64_t RequestedFrames() const;

  private:
    static void OnInterrupt(int);
    // Open's halves: where the store lives, then the store, language, window and UI touches.
    void PrepareDataFolder(const ProgramOptions& options);
    [[nodiscard]] bool OpenStoreAndWindow();
    void SaveStore();

    ProgramInfo _info;
    ProgramOptions _options;
    std::filesystem::path _dataFolder;
    std::filesystem::path _oldAssetsRoot;
    bool _changedAssetsRoot = false;
    bool _startedHost = false;
    // Torn down before the store closes: services may still write while they are destroyed.
    std::unique_ptr<engine::Runtime> _runtime;
    std::unique_ptr<engine::SdlApp> _window;
    std::unique_ptr<engine::UiTouchBridge> _uiTouch;
    using SignalHandler = void (*)(int);
    SignalHandler _oldInterrupt = SIG_DFL;
    SignalHandler _oldTerminate = SIG_DFL;

    static inline Program* _current = nullptr;
};

}  // namespace Vant::Games::Core
