#pragma once
// Light, medium and heavy haptic impacts through the haptics package, each only while the player's
// Vibration option is on (read at every call; the service keeps no state). Controllers never rumble.

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "core/services/contracts/i_vibration_service.h"
#include "sdk/haptics/haptics.h"

namespace Vant::Games::Core::Services {

class VibrationService : public Service, public IVibrationService {
  public:
    VANT_INJECTION_ALIAS(IVibrationService);
    VANT_INJECT(VibrationService, Service, &VibrationService::_gameOptionsDataService);

    void VibrateLight() override;
    void VibrateMedium() override;
    void VibrateHeavy() override;

  private:
    void Play(sdk::haptics::HapticType type);

    IGameOptionsDataService* _gameOptionsDataService = nullptr;
};

}  // namespace Vant::Games::Core::Services
