#include "sdk/haptics/sdl_haptic_device.h"

#include <set>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace sdk::haptics {
namespace {

// Names of the attached joysticks: SDL lists a controller's force-feedback motor as a haptic device under
// the controller's name, and controllers are not to be rumbled.
std::set<std::string> JoystickNames() {
    std::set<std::string> names;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
        return names;  // without the joystick subsystem nothing tells a controller apart; SDL lists none
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (const char* n = SDL_JoystickNameForIndex(i)) {
            names.insert(n);
        }
    }
    return names;
}

}  // namespace

std::unique_ptr<SdlHapticDevice> SdlHapticDevice::OpenFirst() {
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        engine::Log::Info(
            engine::Format("Haptics: no haptic subsystem ({0}); impacts are only recorded", SDL_GetError()));
        return nullptr;
    }
    const auto controllers = JoystickNames();
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        const char* rawName = SDL_HapticName(i);
        std::string name = rawName ? rawName : "";
        if (controllers.count(name) != 0) {
            continue;
        }
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) {
            continue;
        }
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            engine::Log::Info(engine::Format("Haptics: using '{0}'", name));
            return std::unique_ptr<SdlHapticDevice>(new SdlHapticDevice(haptic, name));
        }
        SDL_HapticClose(haptic);
    }
    return nullptr;
}

SdlHapticDevice::~SdlHapticDevice() {
    SDL_HapticClose(_haptic);
}

bool SdlHapticDevice::Play(const ImpactShape& shape) {
    return SDL_HapticRumblePlay(_haptic, shape.strength, shape.milliseconds) == 0;
}

}  // namespace sdk::haptics
