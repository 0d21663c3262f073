#include "core/services/analytics/app_metrica_ext.h"

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core::Services {

sdk::analytics::IAppMetrica& AppMetricaExt::Instance() {
    // Always under the lock: logging threads reach here too, and an unlocked look at a plain unique_ptr
    // that another thread is setting is a data race. The lock is uncontended on the main thread.
    std::lock_guard lock(s_lock);
    if (!s_instance) {
        s_instance = std::make_unique<sdk::analytics::AppMetricaStandIn>();
    }
    return *s_instance;
}

// References taken from Instance() before this call dangle, because the old SDK object is
// destroyed. With a null argument the next Instance() call makes a new default object.
void AppMetricaExt::ResetShared(std::unique_ptr<sdk::analytics::IAppMetrica> instance) {
    std::lock_guard lock(s_lock);
    s_instance = std::move(instance);
    s_initialized = false;
}

void AppMetricaExt::OnCreate() {
    // The flag is static, so it outlasts the first launcher; a later one leaves before it can
    // activate the SDK again with its own configuration.
    if (s_initialized) {
        engine::SceneObject::Destroy(&Object());
        return;
    }
    s_initialized = true;
    // A child survives with its parent (the host's object); only a top-level launcher needs the mark.
    if (Object().Parent() == nullptr) {
        Object().SetSurviveSceneChange(true);
    }
    sdk::analytics::AppMetricaConfig config;
    config.apiKey = ApiKey;
    config.sessionTimeout = SessionTimeoutSec;
    config.logs = Logs;
    config.handleFirstActivationAsUpdate = HandleFirstActivationAsUpdate;
    config.statisticsSending = StatisticsSending;
    config.locationTracking = LocationTracking;
    Instance().ActivateWithConfiguration(config);
}

void AppMetricaExt::OnStart() {
    Instance().ResumeSession();
}

void AppMetricaExt::OnEnable() {
    _mainThread = std::this_thread::get_id();
    _pause = engine::Runtime::Current().Loop().BackgroundChanged().Connect(
        engine::Delegate<void(bool)>::Bind<&AppMetricaExt::OnApplicationPause>(this));
    if (ExceptionsReporting) {
        _log = engine::Log::MessageReceived().Connect(
            engine::Delegate<void(const std::string&, engine::LogLevel)>::Bind<&AppMetricaExt::HandleLog>(
                this));
    }
}

void AppMetricaExt::OnDisable() {
    _pause.Reset();
    _log.Reset();
}

void AppMetricaExt::HandleLog(const std::string& message, engine::LogLevel type) {
    if (type != engine::LogLevel::Exception) {
        return;
    }
    if (std::this_thread::get_id() != _mainThread) {
        // The lock is needed because several threads may log at once while Tick empties the list.
        std::lock_guard lock(_offThreadLock);
        _offThreadErrors.push_back(message);
        return;
    }
    // The log carries no stack trace; the report keeps the message.
    Instance().ReportErrorFromLogCallback(message, "");
}

void AppMetricaExt::Tick() {
    std::vector<std::string> errors;
    {
        std::lock_guard lock(_offThreadLock);
        if (_offThreadErrors.empty()) {
            return;
        }
        // Swapping takes the whole batch and lets the lock go before reporting, so threads that
        // log meanwhile don't wait for the SDK; their messages land in the emptied list for a
        // later Tick.
        errors.swap(_offThreadErrors);
    }
    for (const auto& message : errors) {
        Instance().ReportErrorFromLogCallback(message, "");
    }
}

void AppMetricaExt::OnApplicationPause(bool paused) {
    // The status starts as false, so a first "came back" signal does nothing; OnStart has already
    // resumed the session.
    if (paused == _actualPauseStatus) {
        return;
    }
    _actualPauseStatus = paused;
    if (paused) {
        Instance().PauseSession();
    } else {
        Instance().ResumeSession();
    }
}

}  // namespace Vant::Games::Core::Services
