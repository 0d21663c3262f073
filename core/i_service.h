#pragma once
// The contract between the host and a service. Every service interface extends it virtually, so a service
// class can derive from `Service` and from its own interface and still have one IService.

#include "core/i_signals_broker.h"
#include "core/service_status.h"

namespace Vant::Games::Core {

class IService {
  public:
    virtual ~IService() = default;
    virtual bool IsPaused() const = 0;
    virtual void SetIsPaused(bool paused) = 0;
    virtual ServiceStatus GetStatus() const = 0;
    virtual void SetStatus(ServiceStatus status) = 0;
    virtual void Initialize(ISignalsBroker* signalsBroker) = 0;
    virtual void Pause(bool paused) = 0;
    virtual void Run() = 0;
};

}  // namespace Vant::Games::Core
