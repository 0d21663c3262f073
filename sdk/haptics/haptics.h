#pragma once
// Our haptics package: plays a light, medium or heavy impact on the device's vibration motor through
// SDL's haptic API when the device has one (a phone's vibrator shows up as a rumble-capable haptic
// device), and keeps a record of every impact asked for, so tests and tools can see what was played on a
// machine without a motor. Game controllers are never rumbled: a haptic device that belongs to a joystick
// is skipped. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sdk::haptics {

enum class HapticType { LightImpact, MediumImpact, HeavyImpact };

// Strength (0..1) and length of one impact on a rumble motor.
struct ImpactShape {
    float strength = 0;
    std::uint32_t milliseconds = 0;
};
ImpactShape ShapeOf(HapticType type);

// Something that can make the device vibrate.
class IHapticDevice {
  public:
    virtual ~IHapticDevice() = default;
    virtual std::string Name() const = 0;
    // True when the device took the request.
    virtual bool Play(const ImpactShape& shape) = 0;
};

struct PlayedHaptic {
    HapticType type;
    bool reachedDevice = false;  // a motor played it; false when there is none
};

class Haptics {
  public:
    // Plays the impact. `allowFallback`: a device without fine haptics may play it as a plain vibration
    // (a rumble of the impact's strength and length). `allowControllerRumble` stays false in this game.
    static void Play(HapticType type, bool allowFallback = true, bool allowControllerRumble = false);

    // The device found on first use (SDL's first rumble-capable haptic device that is not a controller),
    // or none.
    static IHapticDevice* Device();
    // Replaces the device (none: no motor); tests use it to stay deterministic. Stops the search.
    static void SetDevice(std::unique_ptr<IHapticDevice> device);

    static const std::vector<PlayedHaptic>& History();
    static std::size_t CountOf(HapticType type);
    // Forgets the device and the history; the next Play searches again.
    static void Reset();
};

}  // namespace sdk::haptics
