#pragma once
// Base class of every service: a component of the host's "App" object that the host walks through
// Offline -> Ready (Initialize) -> Running (Run). Its signal operations forward to the broker it was given
// and do nothing before that. Logs carry the service's dotted class name: "[Vant.Games.Core.Services.X]
// text".

#include <string>
#include <string_view>

#include "core/i_service.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/component.h"

namespace Vant::Games::Core {

class Service : public engine::Component, public virtual IService, public ISignalsBroker {
  public:
    bool IsPaused() const final { return _isPaused; }
    void SetIsPaused(bool paused) final { _isPaused = paused; }
    ServiceStatus GetStatus() const final { return _status; }
    void SetStatus(ServiceStatus status) final { _status = status; }

    void DispatchErased(const SignalType& type, const void* message) final;
    void SubscribeErased(const SignalType& type, const INotifier& entry) final;
    void UnsubscribeErased(const SignalType& type, const INotifier& entry) final;

    void Initialize(ISignalsBroker* signalsBroker) override;
    void Pause(bool paused) override;
    void Run() override;

    // The dotted class name used in log lines.
    std::string ClassName() const;

  protected:
    template <typename... Args>
    void Log(std::string_view format, const Args&... args) const {
        Write(engine::LogLevel::Info, engine::Format(format, args...));
    }
    template <typename... Args>
    void LogWarning(std::string_view format, const Args&... args) const {
        Write(engine::LogLevel::Warning, engine::Format(format, args...));
    }
    template <typename... Args>
    void LogError(std::string_view format, const Args&... args) const {
        Write(engine::LogLevel::Error, engine::Format(format, args...));
    }

    ISignalsBroker* _signalsBroker = nullptr;
    ServiceStatus _status = ServiceStatus::Offline;

  private:
    void Write(engine::LogLevel level, const std::string& message) const;
    bool _isPaused = false;
};

}  // namespace Vant::Games::Core
