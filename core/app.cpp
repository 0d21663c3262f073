/*
 * Builds the single application host from the core settings record and brings its services up in
 * step. AutoStart or the public Initialize loads the record, the private Initialize creates the
 * host object and one service per registry entry, and the SystemStartup routine moves the services
 * through their statuses before the game loader is created. The static _instance ties this
 * together: the injector's lookups and the check against a second start go through it. The service
 * registry has to be set before the start, which reads it once.
 */
#include "core/app.h"

#include "core/i_game_loader.h"
#include "core/settings/settings_registry.h"
#include "engine/app/application.h"
#include "engine/resources/resources.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core {

namespace {
constexpr const char* kNoCoreSettings = "Can't Find Core Settings";
constexpr const char* kNoGameLoader = "Failed to find GameLoader";
constexpr const char* kAlreadyStarted = "App.Initialize: the host already exists; this call does nothing";

App::StartFailedHandler& StartFailed() {
    static App::StartFailedHandler handler = nullptr;
    return handler;
}

void ReportNoSettings() {
    engine::Log::Error(kNoCoreSettings);
    if (StartFailed() != nullptr) {
        StartFailed()();
    }
}

std::vector<ServiceRegistration>& Registry() {
    // Built on first use, so a call made during another file's static initialization still finds a
    // constructed list.
    static std::vector<ServiceRegistration> registry;
    return registry;
}

// Loads every record the core record lists, in order, into it and into `owned`. A listed record that is
// missing is kept as none; one that is malformed or of an unknown class (already logged with its path)
// fails the whole load, like a missing core record.
bool LoadListedSettings(Settings::CoreSettings& core, std::vector<std::unique_ptr<ISettings>>& owned) {
    auto loadList = [&](const std::vector<std::string>& paths, std::vector<ISettings*>& into) {
        for (const auto& path : paths) {
            if (!engine::Resources::Shared().Exists(path)) {
                engine::Log::Warning(engine::Format("Settings record '{0}' not found", path));
                // The empty entry keeps records in step with paths: a, b, c with b missing appends
                // a, null, c. Readers must therefore test for null, as GenerateInjectionsMap does.
                into.push_back(nullptr);
                continue;
            }
            auto r = Settings::SettingsRegistry::Load(path);
            if (!r) {
                return false;
            }
            into.push_back(r.get());
            owned.push_back(std::move(r));
        }
        return true;
    };
    return loadList(core.CoreSettingsList, core.CoreSettingsRecords) &&
           loadList(core.OtherSettingsList, core.OtherSettingsRecords);
}

std::unique_ptr<Settings::CoreSettings> LoadCoreSettings() {
    auto record = Settings::SettingsRegistry::Load(Settings::CoreSettings::RESOURCE_PATH, "CoreSettings");
    // The cast has no run-time check and relies on the loader returning a CoreSettings; a failed
    // load stays null, which callers test for.
    return std::unique_ptr<Settings::CoreSettings>(static_cast<Settings::CoreSettings*>(record.release()));
}
}  // namespace

App::App() = default;

App::~App() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

Injector& App::GetInjector() {
    // Bound to a static function, not to a host, so this one injector looks up the current
    // _instance on each request and gets null while there is none.
    static Injector injector(MappingResolverDelegate::Bind<&App::GetInjectionBinding>());
    return injector;
}

void* App::GetInjectionBinding(std::type_index type) {
    return _instance ? Core::GetInjectionBinding(_instance->_injectionMap, type) : nullptr;
}

void App::SetServiceRegistry(std::vector<ServiceRegistration> registry) {
    Registry() = std::move(registry);
}

const std::vector<ServiceRegistration>& App::ServiceRegistry() {
    return Registry();
}

void App::SetStartFailedHandler(StartFailedHandler handler) {
    StartFailed() = handler;
}

void App::InstallAutoStart() {
    engine::Runtime::AddStartupHook("App", &App::AutoStart);
}

void App::AutoStart() {
    auto core = LoadCoreSettings();
    if (!core) {
        ReportNoSettings();
        return;
    }
    // With AutoStart false the record just read is dropped, and a later call to the public
    // Initialize reads it again.
    if (core->AutoStart) {
        Initialize(std::move(core));
    }
}

void App::Initialize() {
    // Checked before loading so that a second call reads nothing.
    if (_instance != nullptr) {
        engine::Log::Warning(kAlreadyStarted);
        return;
    }
    auto core = LoadCoreSettings();
    if (!core) {
        ReportNoSettings();
        return;
    }
    Initialize(std::move(core));
}

void App::Initialize(std::unique_ptr<Settings::CoreSettings> core) {
    // One host per process: a second call (a program that starts the host itself while the automatic
    // start is on) would make a second set of services over the same store and the same injection entry.
    if (_instance != nullptr) {
        engine::Log::Warning(kAlreadyStarted);
        return;
    }
    std::vector<std::unique_ptr<ISettings>> owned;
    // Loaded before the scene object exists, so a failure leaves no half-built host and _instance
    // stays null, which lets a later call try again.
    if (!LoadListedSettings(*core, owned)) {
        ReportNoSettings();
        return;
    }
    // Moving `core` into _ownedSettings below hands over the pointer but not the record's address,
    // so this reference and _coreSettings stay valid.
    Settings::CoreSettings& settings = *core;
    engine::Runtime& rt = engine::Runtime::Current();

    engine::Application::SetBackgroundLoadingPriority(engine::LoadingPriority::Low);
    engine::Application::SetProfilerEnabled(settings.ProfilerEnabled);
    rt.Loop().SetRunInBackground(false);
    rt.Loop().SetTargetFrameRate(settings.Framerate);

    engine::SceneObject& object = engine::SceneObject::Create("App");
    if (settings.AutoHide) {
        object.SetHideFlags(engine::HideFlags::All);
    }
    // Must come before LoadScene below, or the change to scene 0 could take the host with it.
    object.SetSurviveSceneChange(true);

    App& app = object.AddComponent<App>();
    // Set before the services are created, so their creation code can already reach the host; the
    // injection map is still empty then.
    _instance = &app;
    app._ownedSettings = std::move(owned);
    app._ownedSettings.push_back(std::move(core));
    app._coreSettings = &settings;

    if (settings.AutoLoadFirstScene && rt.ActiveScene().BuildIndex() != 0) {
        rt.LoadScene(0);
    }

    for (const auto& reg : Registry()) {
        Service& s = reg.create(object);
        // Both lists hold the same services in registry order: _serviceObjects is used for
        // injection, _services for the life cycle calls.
        app._serviceObjects.push_back(&s);
        app._services.push_back(&s);
    }
}

void App::OnCreate() {
    _backgroundChanged = engine::Runtime::Current().Loop().BackgroundChanged().Connect(
        engine::Delegate<void(bool)>::Bind<&App::OnBackgroundChanged>(this));
}

void App::OnStart() {
    StartRoutine(SystemStartup());
}

void App::OnDestroy() {
    _backgroundChanged.Reset();
    if (_instance == this) {
        _instance = nullptr;
    }
}

void App::OnBackgroundChanged(bool background) {
    for (IService* s : _services) {
        s->Pause(background);
    }
}

// The match is exact, so a service that runs ahead blocks the rest: Ready and Running tested for
// Ready gives false. An empty list gives true, so a host without services passes straight through
// each wait.
bool App::VerifyServicesStatus(ServiceStatus status, const std::vector<IService*>& services) {
    for (IService* s : services) {
        if (s->GetStatus() != status) {
            return false;
        }
    }
    return true;
}

engine::Routine App::SystemStartup() {
    co_await engine::Until([this] { return VerifyServicesStatus(ServiceStatus::Offline, _services); });
    // An error in these steps ends the start-up here; the routine's error goes to the log of unhandled
    // errors.
    GenerateInjectionsMap();
    // Injection is finished for every service before the first Initialize, so Initialize can use
    // injected members. A service later in the registry is injected by then but not yet
    // initialized.
    for (Service* s : _serviceObjects) {
        Inject(s);
    }
    for (IService* s : _services) {
        s->Initialize(this);
    }
    co_await engine::Until([this] { return VerifyServicesStatus(ServiceStatus::Ready, _services); });
    for (IService* s : _services) {
        s->Run();
    }
    co_await engine::Until([this] { return VerifyServicesStatus(ServiceStatus::Running, _services); });
    // Set before the loader is created, so code run by Load already sees Initialized() as true; it
    // stays true even when no loader is found.
    _initialized = true;
    CreateGameLoader();
}

void App::GenerateInjectionsMap() {
    std::vector<InjectionObject> services;
    for (Service* s : _serviceObjects) {
        services.emplace_back(s);
    }
    std::vector<InjectionObject> settings;
    if (_coreSettings) {
        for (ISettings* r : _coreSettings->GetAllSettings()) {
            if (r) {
                settings.emplace_back(r);
            }
        }
    }
    // Qualified because the member function of the same name would otherwise hide the namespace
    // function.
    Core::GenerateInjectionsMap(services, settings, _injectionMap);
}

void App::CreateGameLoader() {
    engine::Runtime& rt = engine::Runtime::Current();
    if (!_coreSettings || _coreSettings->gameLoader.empty() ||
        !rt.GetTemplates().Has(_coreSettings->gameLoader)) {
        engine::Log::Error(kNoGameLoader);
        return;
    }
    engine::SceneObject* loaderObject = rt.GetTemplates().Instantiate(_coreSettings->gameLoader);
    // A template that yields no object and one without an IGameLoader component end the same way:
    // an error is logged and _gameRoot is left as it was.
    IGameLoader* loader = loaderObject ? loaderObject->GetComponent<IGameLoader>() : nullptr;
    if (!loader) {
        engine::Log::Error(kNoGameLoader);
        return;
    }
    _gameRoot = loader->Load();
}

void App::DispatchErased(const SignalType& type, const void* message) {
    _signalsBroker.DispatchErased(type, message);
}

void App::SubscribeErased(const SignalType& type, const INotifier& entry) {
    _signalsBroker.SubscribeErased(type, entry);
}

void App::UnsubscribeErased(const SignalType& type, const INotifier& entry) {
    _signalsBroker.UnsubscribeErased(type, entry);
}

}  // namespace Vant::Games::Core
