// Cat voices: a harmonic source at a gliding pitch, shaped by moving formants (the mouth opening and
// closing gives the "m-e-o-w"), with vibrato, a little jitter and breath. Each harmonic's level is read
// off the formant envelope at its own frequency, so the formants can move freely without filter noise.

#include <array>

#include "sounds.h"

namespace synth {
namespace {

struct CatVoice {
    double seconds;
    Curve pitch;  // Hz
    Curve open;   // 0: mouth closed (m, u) .. 1: wide open (a)
    Curve front;  // 0: back vowel (o, u) .. 1: front vowel (i, e)
    Curve level;  // 0..1
    double vibratoHz = 5.5;
    double vibratoDepth = 0.012;  // share of the pitch
    double trillHz = 0;           // amplitude roll of a trill or purr
    Curve trillDepth{{0.0, 0.0}};
    double breath = 0.035;    // share of breath noise
    double brightness = 1.0;  // above 1: more upper harmonics
    double jitter = 0.004;    // share of the pitch
    std::uint64_t seed = 1;
};

struct Formant {
    double hz, width, gain;
};

// The formant envelope's level at frequency f.
double Envelope(double f, const std::array<Formant, 4>& formants) {
    double sum = 0.03;
    for (const auto& formant : formants) {
        const double d = (f - formant.hz) / (formant.width * 0.5);
        sum += formant.gain / (1.0 + d * d);
    }
    return sum;
}

Buffer Render(const CatVoice& v) {
    const std::size_t frames = FramesFor(v.seconds);
    Buffer out(frames, 0.0f);
    Drift jitter(v.seed * 7919, 30.0);
    Random noise(v.seed * 104729);
    Biquad breathBand = Biquad::BandPass(2600.0, 0.9);
    Biquad soften = Biquad::LowPass(7500.0, 0.7);
    const double tilt = 0.9 / v.brightness;
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double vibratoOnset = std::min(1.0, t / 0.15);
        const double f0 =
            v.pitch.At(t) * (1.0 + v.vibratoDepth * vibratoOnset * std::sin(TWO_PI * v.vibratoHz * t) +
                             v.jitter * jitter.Next());
        phase += f0 / SAMPLE_RATE;
        phase -= std::floor(phase);

        const double open = std::clamp(v.open.At(t), 0.0, 1.0);
        const double front = std::clamp(v.front.At(t), 0.0, 1.0);
        // A cat's short vocal tract puts its formants higher than a person's.
        const std::array<Formant, 4> formants = {{
            {480.0 + 720.0 * open, 300.0, 1.0},
            {1150.0 + 900.0 * front + 300.0 * open, 380.0, 0.8},
            {2900.0 + 500.0 * front, 480.0, 0.4 + 0.25 * open},
            {4300.0, 600.0, 0.15 + 0.1 * open},
        }};
        // A closed mouth lets little of the highs out.
        const double closedDamping = 0.35 + 0.65 * open;

        double voiced = 0;
        for (int k = 1; k * f0 < 9000.0; ++k) {
            const double f = k * f0;
            double a = Envelope(f, formants) * std::pow(static_cast<double>(k), -tilt);
            if (f > 1500.0) {
                a *= closedDamping;
            }
            voiced += a * std::sin(TWO_PI * k * phase);
        }

        double amplitude = v.level.At(t);
        if (v.trillHz > 0) {
            const double roll = 0.5 + 0.5 * std::sin(TWO_PI * v.trillHz * t);
            amplitude *= 1.0 - v.trillDepth.At(t) * (1.0 - roll * roll);
        }
        const double breath = breathBand.Process(static_cast<float>(noise.Bipolar())) * v.breath * 4.0;
        out[i] = soften.Process(static_cast<float>(amplitude * (voiced + breath)));
    }
    Normalise(out, 0.7f);
    FadeEnds(out, 0.004, 0.02);
    return out;
}

CatVoice Voice(int index) {
    switch (index) {
        case 1:  // the classic meow: up, open, then closing down
            return {0.62,
                    {{0.0, 560}, {0.12, 720}, {0.3, 780}, {0.45, 690}, {0.62, 520}},
                    {{0.0, 0.05}, {0.1, 0.55}, {0.25, 0.95}, {0.45, 0.7}, {0.62, 0.15}},
                    {{0.0, 0.8}, {0.15, 0.7}, {0.35, 0.35}, {0.62, 0.1}},
                    {{0.0, 0.0}, {0.05, 0.8}, {0.12, 1.0}, {0.45, 0.85}, {0.62, 0.0}}};
        case 2: {  // a trill, "mrrrp", rising at the end
            CatVoice v{0.36,
                       {{0.0, 430}, {0.15, 520}, {0.28, 760}, {0.36, 820}},
                       {{0.0, 0.1}, {0.2, 0.4}, {0.36, 0.75}},
                       {{0.0, 0.5}, {0.36, 0.55}},
                       {{0.0, 0.0}, {0.03, 0.9}, {0.3, 1.0}, {0.36, 0.0}}};
            v.trillHz = 30;
            v.trillDepth = Curve{{0.0, 0.85}, {0.2, 0.7}, {0.27, 0.0}};
            v.vibratoDepth = 0.006;
            v.seed = 2;
            return v;
        }
        case 3: {  // a kitten's short, high mew
            CatVoice v{0.3,
                       {{0.0, 950}, {0.08, 1180}, {0.2, 1120}, {0.3, 900}},
                       {{0.0, 0.1}, {0.08, 0.6}, {0.3, 0.25}},
                       {{0.0, 0.9}, {0.3, 0.5}},
                       {{0.0, 0.0}, {0.03, 1.0}, {0.18, 0.8}, {0.3, 0.0}}};
            v.brightness = 1.2;
            v.seed = 3;
            return v;
        }
        case 4: {  // a questioning "mrow?" that rises at the end
            CatVoice v{0.5,
                       {{0.0, 520}, {0.18, 470}, {0.38, 760}, {0.5, 900}},
                       {{0.0, 0.1}, {0.15, 0.75}, {0.35, 0.9}, {0.5, 0.6}},
                       {{0.0, 0.3}, {0.3, 0.4}, {0.5, 0.8}},
                       {{0.0, 0.0}, {0.06, 0.75}, {0.3, 0.9}, {0.44, 1.0}, {0.5, 0.0}}};
            v.seed = 4;
            return v;
        }
        case 5: {  // a purr that breaks into a chirp, "prrrt"
            CatVoice v{0.48,
                       {{0.0, 170}, {0.22, 190}, {0.3, 520}, {0.4, 760}, {0.48, 700}},
                       {{0.0, 0.05}, {0.22, 0.15}, {0.32, 0.7}, {0.48, 0.5}},
                       {{0.0, 0.6}, {0.48, 0.6}},
                       {{0.0, 0.0}, {0.04, 0.55}, {0.22, 0.6}, {0.3, 1.0}, {0.42, 0.8}, {0.48, 0.0}}};
            v.trillHz = 26;
            v.trillDepth = Curve{{0.0, 0.95}, {0.22, 0.9}, {0.3, 0.0}};
            v.breath = 0.08;
            v.vibratoDepth = 0.004;
            v.seed = 5;
            return v;
        }
        case 6: {  // two syllables, "mi-mew"
            CatVoice v{0.62,
                       {{0.0, 700}, {0.12, 800}, {0.22, 720}, {0.28, 760}, {0.4, 880}, {0.62, 640}},
                       {{0.0, 0.2}, {0.1, 0.5}, {0.22, 0.2}, {0.3, 0.2}, {0.42, 0.9}, {0.62, 0.2}},
                       {{0.0, 0.9}, {0.22, 0.8}, {0.35, 0.6}, {0.62, 0.2}},
                       {{0.0, 0.0},
                        {0.03, 0.9},
                        {0.16, 0.7},
                        {0.22, 0.0},
                        {0.28, 0.0},
                        {0.32, 1.0},
                        {0.5, 0.8},
                        {0.62, 0.0}}};
            v.seed = 6;
            return v;
        }
        default: {  // a long, soft "meeeooow" with a slow vibrato
            CatVoice v{0.9,
                       {{0.0, 600}, {0.2, 700}, {0.5, 650}, {0.9, 430}},
                       {{0.0, 0.1}, {0.2, 0.6}, {0.5, 0.9}, {0.9, 0.1}},
                       {{0.0, 0.9}, {0.3, 0.7}, {0.6, 0.2}, {0.9, 0.0}},
                       {{0.0, 0.0}, {0.08, 0.7}, {0.5, 0.9}, {0.75, 0.6}, {0.9, 0.0}}};
            v.vibratoHz = 6.0;
            v.vibratoDepth = 0.025;
            v.brightness = 0.85;
            v.seed = 7;
            return v;
        }
    }
}

}  // namespace

Buffer CatSound(int index) {
    return Render(Voice(index));
}

}  // namespace synth
