#pragma once
// A vibration motor reached through SDL's haptic API (rumble).

#include <SDL.h>

#include <memory>
#include <string>

#include "sdk/haptics/haptics.h"

namespace sdk::haptics {

class SdlHapticDevice final : public IHapticDevice {
  public:
    // The first haptic device with rumble support that does not belong to a joystick; none when there is
    // no such device or SDL's haptic subsystem cannot start.
    static std::unique_ptr<SdlHapticDevice> OpenFirst();

    ~SdlHapticDevice() override;
    SdlHapticDevice(const SdlHapticDevice&) = delete;
    SdlHapticDevice& operator=(const SdlHapticDevice&) = delete;

    std::string Name() const override { return _name; }
    bool Play(const ImpactShape& shape) override;

  private:
    SdlHapticDevice(SDL_Haptic* haptic, std::string name) : _haptic(haptic), _name(std::move(name)) {}

    SDL_Haptic* _haptic;
    std::string _name;
};

}  // namespace sdk::haptics
