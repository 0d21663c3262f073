/*
 * Maps three impact strengths to haptic types and plays them through one gate, Play, which reads
 * the player's option first.
 */
#include "core/services/vibration/vibration_service.h"

namespace Vant::Games::Core::Services {

using sdk::haptics::HapticType;

void VibrationService::VibrateLight() {
    Play(HapticType::LightImpact);
}
void VibrationService::VibrateMedium() {
    Play(HapticType::MediumImpact);
}
void VibrationService::VibrateHeavy() {
    Play(HapticType::HeavyImpact);
}

void VibrationService::Play(HapticType type) {
    // Without an options service nothing plays, just as when the option is off.
    if (!_gameOptionsDataService || !_gameOptionsDataService->Vibration()) {
        return;
    }
    sdk::haptics::Haptics::Play(type, /*allowFallback=*/true, /*allowControllerRumble=*/false);
}

}  // namespace Vant::Games::Core::Services
