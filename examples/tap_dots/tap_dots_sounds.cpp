#include "examples/tap_dots/tap_dots_sounds.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "core/services/contracts/shared_types.h"
#include "examples/tap_dots/dot.h"

namespace TapDots {

namespace {
constexpr int kSampleRate = 44100;  // samples per second

// A sine whose pitch slides from `from` to `to` hertz over `seconds`, with a short attack and an
// exponential decay, mono.
engine::AudioClipRef Chirp(std::string name, float from, float to, float seconds, float volume) {
    const int count = static_cast<int>(seconds * kSampleRate);
    std::vector<float> samples(static_cast<std::size_t>(count));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float along = t / seconds;
        const float frequency = from + (to - from) * along;
        phase += 2 * std::numbers::pi * frequency / kSampleRate;
        const float attack = std::min(1.0f, t / 0.004f);
        const float decay = std::exp(-5.0f * along);
        samples[static_cast<std::size_t>(i)] = volume * attack * decay * static_cast<float>(std::sin(phase));
    }
    return std::make_shared<engine::AudioClip>(std::move(name), kSampleRate, 1, std::move(samples));
}
}  // namespace

std::vector<engine::AudioClipRef> MakeSounds() {
    return {
        Chirp(Dot::POP_SOUND, 880, 1320, 0.12f, 0.6f),
        Chirp(Vant::Games::Core::Services::Sounds::Tap, 1400, 900, 0.05f, 0.4f),
    };
}

}  // namespace TapDots
