#pragma once
// The application host. It starts by itself once per process (a start-up hook of the engine, installed
// with InstallAutoStart), creates one instance of every service of the registry on its own "App" object,
// and in its first frame walks them all through Offline -> Ready -> Running:
//   build the injection map, inject every service, Initialize(host) every service, wait until all are
//   Ready, Run every service, wait until all are Running, set Initialized, create the game loader.
// Afterwards it forwards background/foreground notices to the services and serves as the shared signals
// broker and the injection entry point. The core record is read once per start and owned by the host; the
// frame rate and running in the background are the main loop's, which the host sets from it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_signals_broker.h"
#include "core/injection/injection_map.h"
#include "core/injection/injector.h"
#include "core/service.h"
#include "core/settings/core_settings.h"
#include "core/signals_broker.h"
#include "engine/base/event.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/loop/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core {

// One entry of the service registry: creates the service as a component of the host's object.
struct ServiceRegistration {
    std::string name;
    std::function<Service&(engine::SceneObject& appObject)> create;

    template <typename T>
    static ServiceRegistration Of(std::string name) {
        return {std::move(name), [](engine::SceneObject& o) -> Service& { return o.AddComponent<T>(); }};
    }
};

class App : public engine::Component, public ISignalsBroker {
  public:
    App();
    ~App() override;

    // The process-wide host, or none before Initialize.
    static App* Instance() { return _instance; }
    // Whether the start-up routine has brought every service to Running.
    static bool Initialized() { return _instance != nullptr && _instance->_initialized; }
    static Injector& GetInjector();

    // The service classes the host creates, in order. The game sets its list once at start; tests may
    // set their own.
    static void SetServiceRegistry(std::vector<ServiceRegistration> registry);
    static const std::vector<ServiceRegistration>& ServiceRegistry();
    // Called when the host cannot start because its settings cannot be read (already logged with the file
    // and the problem), so that the program can tell the player; none by default.
    using StartFailedHandler = void (*)();
    static void SetStartFailedHandler(StartFailedHandler handler);
    // Registers the automatic start with the engine (runs at the first scene load).
    static void InstallAutoStart();
    static void AutoStart();
    // Loads the core record and starts the host; for programs whose record has AutoStart false.
    static void Initialize();

    static ISignalsBroker* SharedSignalsBroker() { return _instance; }
    // The core record the host was started with, or none before Initialize.
    static Settings::CoreSettings* GetSettings() { return _instance ? _instance->_coreSettings : nullptr; }

    template <typename T>
    static void Inject(T* instance) {
        InjectFields(instance);
        InjectProperties(instance);
    }
    template <typename T>
    static void InjectFields(T* instance) {
        GetInjector().InjectFields(instance, true);
    }
    template <typename T>
    static void InjectProperties(T* instance) {
        GetInjector().InjectProperties(instance, true);
    }
    static void* GetInjectionBinding(std::type_index type);

    static void Log(std::string_view message) { engine::Log::Info(message); }
    static void LogWarning(std::string_view message) { engine::Log::Warning(message); }
    static void LogError(std::string_view message) { engine::Log::Error(message); }
    template <typename A, typename... Args>
    static void Log(std::string_view format, const A& a, const Args&... args) {
        engine::Log::Info(engine::Format(format, a, args...));
    }
    template <typename A, typename... Args>
    static void LogWarning(std::string_view format, const A& a, const Args&... args) {
        engine::Log::Warning(engine::Format(format, a, args...));
    }
    template <typename A, typename... Args>
    static void LogError(std::string_view format, const A& a, const Args&... args) {
        engine::Log::Error(engine::Format(format, a, args...));
    }

    void DispatchErased(const SignalType& type, const void* message) override;
    void SubscribeErased(const SignalType& type, const INotifier& entry) override;
    void UnsubscribeErased(const SignalType& type, const INotifier& entry) override;

    engine::SceneObject* GameRoot() const { return _gameRoot; }
    void SetGameRoot(engine::SceneObject* root) { _gameRoot = root; }
    const std::vector<IService*>& Services() const { return _services; }
    SignalsBroker& Broker() { return _signalsBroker; }
    const InjectionMap& GetInjectionMap() const { return _injectionMap; }

    // Steps of the start-up, public for tests and for hosts that drive them by hand.
    void GenerateInjectionsMap();
    void CreateGameLoader();
    static bool VerifyServicesStatus(ServiceStatus status, const std::vector<IService*>& services);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    static void Initialize(std::unique_ptr<Settings::CoreSettings> core);
    engine::Routine SystemStartup();
    void OnBackgroundChanged(bool background);

    engine::Subscription _backgroundChanged;
    InjectionMap _injectionMap;
    SignalsBroker _signalsBroker;
    std::vector<IService*> _services;
    std::vector<Service*> _serviceObjects;
    engine::SceneObject* _gameRoot = nullptr;
    bool _initialized = false;
    Settings::CoreSettings* _coreSettings = nullptr;
    // The loaded settings records, owned here for the life of the host.
    std::vector<std::unique_ptr<ISettings>> _ownedSettings;

    static inline App* _instance = nullptr;
};

}  // namespace Vant::Games::Core
