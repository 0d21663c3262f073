#pragma once
// The first analytics SDK's launcher: a component on the "AppMetricaLauncher" object. Its creation step
// activates the SDK (once per run: a second launcher destroys itself), it resumes the session when it
// starts running, keeps the session in step with the app going to the background and back, and reports
// logged exceptions to the SDK while enabled. The SDK is used from the main loop only: an exception logged
// on another thread is reported from the next frame.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/log.h"
#include "engine/scene/component.h"
#include "sdk/analytics/app_metrica.h"

namespace Vant::Games::Core::Services {

class AppMetricaExt : public engine::Component {
  public:
    std::string ApiKey;
    std::uint32_t SessionTimeoutSec = 10;  // seconds
    bool ExceptionsReporting = true;
    bool LocationTracking = true;
    bool Logs = true;
    bool HandleFirstActivationAsUpdate = false;
    bool StatisticsSending = true;

    // The SDK, shared by every launcher and adapter and made once: the stand-in that keeps events in the
    // data folder's queue.
    static sdk::analytics::IAppMetrica& Instance();
    // Replaces the shared SDK and clears the once-per-run flag (tests; a program that restarts its host).
    static void ResetShared(std::unique_ptr<sdk::analytics::IAppMetrica> instance = nullptr);
    static bool IsActivated() { return s_initialized; }

    // The app went to the background (true) or came back (false); a repeat of the last state does nothing.
    void OnApplicationPause(bool paused);
    bool ActualPauseStatus() const { return _actualPauseStatus; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    // Hands on exceptions that were logged on other threads.
    void Tick() override;

  private:
    void HandleLog(const std::string& message, engine::LogLevel type);
    engine::Subscription _pause;
    engine::Subscription _log;
    bool _actualPauseStatus = false;
    std::thread::id _mainThread;
    std::mutex _offThreadLock;
    std::vector<std::string> _offThreadErrors;  // logged on another thread, reported from the next frame

    static inline bool s_initialized = false;
    static inline std::unique_ptr<sdk::analytics::IAppMetrica> s_instance;
    static inline std::mutex s_lock;
};

}  // namespace Vant::Games::Core::Services
