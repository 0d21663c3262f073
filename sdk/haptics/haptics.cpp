#include "sdk/haptics/haptics.h"

#include <algorithm>

#include "sdk/haptics/sdl_haptic_device.h"

namespace sdk::haptics {
namespace {

struct State {
    std::unique_ptr<IHapticDevice> device;
    bool searched = false;
    std::vector<PlayedHaptic> history;
};

State& TheState() {
    static State state;
    return state;
}

// A bound for the record, so a long session does not grow it without end.
constexpr std::size_t HISTORY_LIMIT = 4096;  // entries

}  // namespace

// Short taps: a phone's impact feedback lasts tens of milliseconds; strength tells the three apart.
ImpactShape ShapeOf(HapticType type) {
    switch (type) {
        case HapticType::LightImpact:
            return {0.35f, 20};
        case HapticType::MediumImpact:
            return {0.65f, 35};
        case HapticType::HeavyImpact:
            return {1.0f, 50};
    }
    return {};
}

IHapticDevice* Haptics::Device() {
    State& s = TheState();
    if (!s.searched) {
        s.searched = true;
        s.device = SdlHapticDevice::OpenFirst();
    }
    return s.device.get();
}

void Haptics::SetDevice(std::unique_ptr<IHapticDevice> device) {
    State& s = TheState();
    s.device = std::move(device);
    s.searched = true;
}

void Haptics::Play(HapticType type, bool allowFallback, bool allowControllerRumble) {
    (void)allowControllerRumble;  // controllers are skipped when the device is chosen
    PlayedHaptic played{type, false};
    // A rumble motor has no fine haptics: it can play the impact only as the plain-vibration fallback.
    if (allowFallback) {
        if (IHapticDevice* device = Device()) {
            played.reachedDevice = device->Play(ShapeOf(type));
        }
    }
    auto& history = TheState().history;
    if (history.size() >= HISTORY_LIMIT) {
        history.erase(history.begin(), history.begin() + HISTORY_LIMIT / 2);
    }
    history.push_back(played);
}

const std::vector<PlayedHaptic>& Haptics::History() {
    return TheState().history;
}

std::size_t Haptics::CountOf(HapticType type) {
    const auto& h = TheState().history;
    return static_cast<std::size_t>(
        std::count_if(h.begin(), h.end(), [type](const PlayedHaptic& p) { return p.type == type; }));
}

void Haptics::Reset() {
    State& s = TheState();
    s.device.reset();
    s.searched = false;
    s.history.clear();
}

}  // namespace sdk::haptics
