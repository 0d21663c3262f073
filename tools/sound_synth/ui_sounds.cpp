// Button sounds: short, soft and low in level, so they sit under the cats and the music.

#include "sounds.h"

namespace synth {
namespace {

// A struck body: a partial that drops a little in pitch as it dies, plus a faint overtone.
void AddKnock(Buffer& out, double start, double hz, double drop, double decay, double gain) {
    double phase = 0;
    const std::size_t first = FramesFor(start);
    for (std::size_t i = first; i < out.size(); ++i) {
        const double t = static_cast<double>(i - first) / SAMPLE_RATE;
        const double f = hz * (1.0 - drop * (1.0 - std::exp(-t / 0.012)));
        phase += f / SAMPLE_RATE;
        const double body =
            std::sin(TWO_PI * phase) + 0.18 * std::sin(TWO_PI * 2.71 * phase) * std::exp(-t / 0.008);
        const double attack = std::min(1.0, t / 0.0015);
        out[i] += static_cast<float>(gain * attack * std::exp(-t / decay) * body);
    }
}

// A tiny burst of filtered noise: the contact itself.
void AddTick(Buffer& out, double start, double hz, double seconds, double gain, std::uint64_t seed) {
    Random noise(seed);
    Biquad band = Biquad::BandPass(hz, 1.2);
    const std::size_t first = FramesFor(start);
    const std::size_t length = FramesFor(seconds);
    for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        out[first + i] += static_cast<float>(gain * std::exp(-t / (seconds / 4.0)) *
                                             band.Process(static_cast<float>(noise.Bipolar())));
    }
}

}  // namespace

Buffer Tap() {
    Buffer out(FramesFor(0.12), 0.0f);
    AddKnock(out, 0.0, 880.0, 0.25, 0.018, 1.0);
    AddKnock(out, 0.0, 1760.0, 0.2, 0.006, 0.2);
    AddTick(out, 0.0, 3200.0, 0.004, 0.5, 11);
    Biquad soften = Biquad::LowPass(5000.0, 0.7);
    for (float& s : out) {
        s = soften.Process(s);
    }
    Normalise(out, 0.5f);
    FadeEnds(out, 0.0005, 0.03);
    return out;
}

Buffer SwitchClick() {
    Buffer out(FramesFor(0.13), 0.0f);
    // Press: a bright, tight click; release a moment later: lower and quieter.
    AddTick(out, 0.0, 4200.0, 0.003, 1.0, 21);
    AddKnock(out, 0.0, 2400.0, 0.1, 0.006, 0.6);
    AddTick(out, 0.048, 3000.0, 0.003, 0.6, 22);
    AddKnock(out, 0.048, 1700.0, 0.1, 0.007, 0.45);
    Normalise(out, 0.55f);
    FadeEnds(out, 0.0003, 0.03);
    return out;
}

}  // namespace synth
