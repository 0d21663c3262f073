/*
 * Brings a game program up on the engine, runs its frames and undoes its process-wide changes at
 * the end. Opening goes in two steps: PrepareDataFolder takes the signal handlers, the assets root
 * and the data folder, then OpenStoreAndWindow installs the store and creates the window on the
 * runtime. Start hands over the services and boots the first scene, after which Run or RunFrames
 * drives the window. The destructor relies on what those steps recorded (_current, _startedHost,
 * _dataFolder, _changedAssetsRoot) to revert only what was really changed.
 */
#include "core/program.h"

#include "engine/app/application.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/input/ui_touch_bridge.h"
#include "engine/resources/resources.h"
#include "engine/storage/player_store.h"
#include "engine/ui/ui_input.h"

#if defined(__EMSCRIPTEN__) && __has_include("engine/storage/web_storage.h")
#include "engine/storage/web_storage.h"
// Set only when the storage header exists too, so a browser build without it opens the store at
// once, like a desktop build.
#define CORE_HAS_WEB_STORAGE 1
#endif

namespace Vant::Games::Core {

namespace {
// 10^18 fits in 64 unsigned bits, whose limit is about 1.8 * 10^19.
constexpr std::uint64_t kMostFrames = 1'000'000'000'000'000'000;
constexpr int kUncappedRate = 60;  // frames per second counted for --seconds when the rate is uncapped
}  // namespace

Program::Program(ProgramInfo info) : _info(std::move(info)), _runtime(std::make_unique<engine::Runtime>()) {}

Program::~Program() {
    // Only the program that took the handlers puts them back; one opened while another held
    // _current never replaced them.
    if (_current == this) {
        std::signal(SIGINT, _oldInterrupt);
        std::signal(SIGTERM, _oldTerminate);
        _current = nullptr;
    }
    // Reverse order of creation: the bridge holds the runtime's touch object and the window was
    // built on the runtime, so the runtime goes last of the three.
    _uiTouch.reset();
    _window.reset();
    _runtime.reset();
    if (_startedHost) {
        engine::Runtime::RemoveStartupHook("App");
        App::SetServiceRegistry({});
    }
    if (!_dataFolder.empty()) {
        // A failed save is logged by the store; every set is committed already and outlasts the process.
        static_cast<void>(engine::PlayerStore::Get().Save());
        engine::PlayerStore::Install(nullptr);
        engine::Application::SetDataFolder(std::nullopt);
    }
    if (!_options.language.empty()) {
        engine::Application::SetLanguageOverride(std::nullopt);
    }
    if (_changedAssetsRoot) {
        engine::Resources::Shared().SetRoot(_oldAssetsRoot);
    }
}

// Static because a signal handler is a plain function; it reaches the program through _current.
void Program::OnInterrupt(int) {
    if (_current != nullptr && _current->_runtime) {
        _current->_runtime->Loop().RequestQuit();  // an atomic flag: safe from a signal handler
    }
}

bool Program::Open(const ProgramOptions& options) {
    PrepareDataFolder(options);
    return OpenStoreAndWindow();
}

void Program::OpenThen(const ProgramOptions& options, std::function<void(bool ok)> opened) {
    PrepareDataFolder(options);
#ifdef CORE_HAS_WEB_STORAGE
    // The page's storage fills the data folder asynchronously; the store opens once it has.
    engine::WebStorage::Mount(_dataFolder.string(), [this, opened = std::move(opened)](bool ok) {
        // A failed load is only logged: opening still goes ahead, and `opened` reports the result
        // of that, not of the mount.
        if (!ok) {
            engine::Log::Error(engine::Format(
                "{0}: the page's storage could not be loaded; progress made now may not be kept",
                _info.name));
        }
        opened(OpenStoreAndWindow());
    });
#else
    opened(OpenStoreAndWindow());
#endif
}

void Program::PrepareDataFolder(const ProgramOptions& options) {
    // Copied because the second half may run from a later callback, when the caller's options may
    // be gone.
    _options = options;
    if (_current == nullptr) {
        _current = this;
        _oldInterrupt = std::signal(SIGINT, &Program::OnInterrupt);
        _oldTerminate = std::signal(SIGTERM, &Program::OnInterrupt);
    }

    // The flag keeps a second opening from saving this program's own root as the old one, which
    // would then be restored on destruction.
    if (!_info.assetsRoot.empty() && !_changedAssetsRoot) {
        _oldAssetsRoot = engine::Resources::Shared().Root();
        _changedAssetsRoot = true;
        engine::Resources::Shared().SetRoot(_info.assetsRoot);
    }
    if (!_info.dataFolderName.empty()) {
        engine::KeyValueStore::SetDataFolderName(_info.dataFolderName);
    }
    _dataFolder = options.dataDir.empty() ? engine::KeyValueStore::DefaultDataFolder()
                                          : std::filesystem::path(options.dataDir);
    engine::Application::SetDataFolder(_dataFolder);
    if (!_info.deviceIdSalt.empty()) {
        engine::Application::SetDeviceIdSalt(_info.deviceIdSalt);
    }
}

bool Program::OpenStoreAndWindow() {
    const ProgramOptions& options = _options;
    // Installed before the window is tried, so the store stays in place when this returns false;
    // the destructor removes it.
    engine::PlayerStore::Install(std::make_unique<engine::KeyValueStore>(_dataFolder));
    if (!options.language.empty()) {
        engine::Application::SetLanguageOverride(options.language);
    }

    _window = std::make_unique<engine::SdlApp>(*_runtime);
    engine::SdlAppOptions windowOptions;
    windowOptions.headless = options.headless;
    windowOptions.softwareRenderer = options.softwareRenderer;
    windowOptions.title = _info.title;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    if (!_window->Open(windowOptions)) {
        if (!options.headless) {
            engine::Log::Error(engine::Format(
                "{0}: no window could be opened (no display?); --headless draws offscreen", _info.name));
        }
        return false;
    }
    // Fingers that start over an interactable control belong to the UI, not to the world beneath it.
    engine::Touch& touch = engine::Touch::Of(*_runtime);
    touch.SetOverUIQuery(&engine::UIInput::IsOverUI);
    _uiTouch = std::make_unique<engine::UiTouchBridge>(touch);
    if (!options.screenshot.empty()) {
        _window->SetScreenshotPath(options.screenshot);
    }
    return true;
}

void Program::Start(std::vector<ServiceRegistration> registry, int firstScene) {
    App::SetServiceRegistry(std::move(registry));
    App::InstallAutoStart();
    // Set before Boot, so that the destructor still removes the hook and registry if loading the
    // first scene throws.
    _startedHost = true;
    engine::Log::Info(engine::Format("{0}: starting{1}, data in {2}", _info.name,
                                     _options.headless ? " (headless)" : "", _dataFolder.string()));
    _runtime->Boot(firstScene);
}

std::uint64_t Program::RequestedFrames() const {
    // An explicit frame count wins over seconds. With frames 0, 2.5 seconds at an uncapped rate
    // give 2.5 * 60 = 150 frames.
    if (_options.frames != 0 || _options.seconds <= 0) {
        return _options.frames;
    }
    const int rate = _runtime->Loop().TargetFrameRate();
    // Computed as a double and compared before the cast, since converting a double too large for
    // the integer type is undefined.
    const double wanted = _options.seconds * (rate > 0 ? rate : kUncappedRate);
    // Kept inside the frame counter.
    return wanted >= 1e18 ? kMostFrames : static_cast<std::uint64_t>(wanted);
}

void Program::SaveStore() {
    // Logged by the store when it fails; the committed sets are safe from a crash without it.
    static_cast<void>(engine::PlayerStore::Get().Save());
}

void Program::Run() {
    if (!_window) {
        return;
    }
#ifdef __EMSCRIPTEN__
    // The browser may end the page at any moment after it is hidden: the end-of-run save happens then.
    _window->PageHiding().Subscribe(engine::Delegate<void()>::Bind<&Program::SaveStore>(this));
    _window->RunHosted([this] { SaveStore(); });
#else
    _window->Run(RequestedFrames());
    SaveStore();
#endif
}

void Program::RunFrames(std::uint64_t frames) {
    // Zero must stop here, because a count of 0 stands for a run until quit.
    if (!_window || frames == 0) {
        return;
    }
    std::string shot = _options.screenshot;
    _window->SetScreenshotPath({});
    _window->Run(frames);
    // Put back from the options, so a later Run still writes the screenshot; the path is empty
    // when none was asked for.
    _window->SetScreenshotPath(shot);
}

}  // namespace Vant::Games::Core
