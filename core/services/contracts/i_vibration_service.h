#pragma once

#include "core/i_service.h"

namespace Vant::Games::Core::Services {

// Haptic impacts, only while the vibration option is on.
class IVibrationService : public virtual IService {
  public:
    virtual void VibrateLight() = 0;
    virtual void VibrateMedium() = 0;
    virtual void VibrateHeavy() = 0;
};

}  // namespace Vant::Games::Core::Services
