#pragma once

#include "core/i_service.h"
#include "engine/base/event.h"

namespace Vant::Games::Core::Services {

class IInternetStatusService : public virtual IService {
  public:
    // Result of the last connectivity check; false until a check has succeeded.
    virtual bool IsConnectedToInternet() const = 0;
    virtual engine::Event<bool>& OnConnectionStatusChange() = 0;
    virtual void ForceCheckInternetConnection() = 0;
};

}  // namespace Vant::Games::Core::Services
