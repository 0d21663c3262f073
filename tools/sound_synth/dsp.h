#pragma once
// Small signal-processing pieces for the sound synthesiser: smooth curves, noise, filters, a reverb,
// panning and level helpers. Everything is deterministic: the same build writes the same files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace synth {

constexpr int SAMPLE_RATE = 44100;  // frames per second
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using Buffer = std::vector<float>;

// A stereo pair of equally long buffers.
struct Stereo {
    Buffer left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t Frames() const { return left.size(); }
};

inline std::size_t FramesFor(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * SAMPLE_RATE));
}

inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A value over time through points, eased between them (no corners, so pitch glides stay smooth).
class Curve {
  public:
    Curve(std::initializer_list<std::pair<double, double>> points) : _points(points) {}
    double At(double t) const {
        if (_points.empty()) {
            return 0.0;
        }
        if (t <= _points.front().first) {
            return _points.front().second;
        }
        for (std::size_t i = 1; i < _points.size(); ++i) {
            if (t <= _points[i].first) {
                const auto& [t0, v0] = _points[i - 1];
                const auto& [t1, v1] = _points[i];
                const double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
                const double eased = 0.5 - 0.5 * std::cos(PI * u);
                return v0 + (v1 - v0) * eased;
            }
        }
        return _points.back().second;
    }

  private:
    std::vector<std::pair<double, double>> _points;
};

// xorshift64*: fast, reproducible noise.
class Random {
  public:
    explicit Random(std::uint64_t seed) : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return _state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [-1, 1).
    double Bipolar() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * 0.5 * (Bipolar() + 1.0); }

  private:
    std::uint64_t _state;
};

// Noise that wanders slowly: white noise through a one-pole low-pass, for jitter of pitch and level.
class Drift {
  public:
    Drift(std::uint64_t seed, double cutoffHz) : _random(seed) {
        _a = std::exp(-TWO_PI * cutoffHz / SAMPLE_RATE);
    }
    double Next() {
        _y = _a * _y + (1.0 - _a) * _random.Bipolar();
        return _y * 6.0;  // back to roughly unit spread after the smoothing
    }

  private:
    Random _random;
    double _a = 0;
    double _y = 0;
};

// Biquad filter (the usual cookbook forms).
class Biquad {
  public:
    static Biquad LowPass(double hz, double q) { return Make(hz, q, 0); }
    static Biquad HighPass(double hz, double q) { return Make(hz, q, 1); }
    static Biquad BandPass(double hz, double q) { return Make(hz, q, 2); }

    float Process(float x) {
        const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
        _x2 = _x1;
        _x1 = x;
        _y2 = _y1;
        _y1 = y;
        return static_cast<float>(y);
    }

  private:
    static Biquad Make(double hz, double q, int kind) {
        Biquad f;
        const double w = TWO_PI * hz / SAMPLE_RATE;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        double b0, b1, b2;
        if (kind == 0) {
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
        } else if (kind == 1) {
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
        } else {
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
        }
        const double a0 = 1 + alpha;
        f._b0 = b0 / a0;
        f._b1 = b1 / a0;
        f._b2 = b2 / a0;
        f._a1 = -2 * c / a0;
        f._a2 = (1 - alpha) / a0;
        return f;
    }
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

// A stereo room: parallel damped combs into series all-passes per side, the right side slightly longer
// so the two decorrelate (the well-known Schroeder-Moorer layout).
class Reverb {
  public:
    Reverb(double roomSize, double damping) {
        static constexpr int COMBS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr int ALLPASSES[] = {556, 441, 341, 225};
        static constexpr int SPREAD = 23;
        for (int side = 0; side < 2; ++side) {
            for (int length : COMBS) {
                _combs[side].push_back({Buffer(static_cast<std::size_t>(length + side * SPREAD), 0.0f)});
            }
            for (int length : ALLPASSES) {
                _allpasses[side].push_back({Buffer(static_cast<std::size_t>(length + side * SPREAD), 0.0f)});
            }
        }
        _feedback = static_cast<float>(roomSize);
        _damp = static_cast<float>(damping);
    }

    // Wet output of one input frame.
    std::pair<float, float> Process(float left, float right) {
        const float input = (left + right) * 0.015f;
        float out[2];
        for (int side = 0; side < 2; ++side) {
            float sum = 0;
            for (auto& comb : _combs[side]) {
                float& cell = comb.buffer[comb.index];
                const float y = cell;
                comb.store = y * (1.0f - _damp) + comb.store * _damp;
                cell = input + comb.store * _feedback;
                comb.index = (comb.index + 1) % comb.buffer.size();
                sum += y;
            }
            for (auto& allpass : _allpasses[side]) {
                float& cell = allpass.buffer[allpass.index];
                const float delayed = cell;
                const float y = -sum + delayed;
                cell = sum + delayed * 0.5f;
                allpass.index = (allpass.index + 1) % allpass.buffer.size();
                sum = y;
            }
            out[side] = sum;
        }
        return {out[0], out[1]};
    }

  private:
    struct Comb {
        Buffer buffer;
        std::size_t index = 0;
        float store = 0;
    };
    struct Allpass {
        Buffer buffer;
        std::size_t index = 0;
    };
    std::vector<Comb> _combs[2];
    std::vector<Allpass> _allpasses[2];
    float _feedback = 0.8f;
    float _damp = 0.2f;
};

// Equal-power pan: -1 left, 0 centre, 1 right.
inline std::pair<float, float> PanGains(double pan) {
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * PI / 4.0;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

inline float Peak(const Buffer& b) {
    float peak = 0;
    for (float s : b) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// Root mean square over the whole clip (linear).
inline float Rms(const Buffer& b) {
    double sum = 0;
    for (float v : b) {
        sum += static_cast<double>(v) * v;
    }
    return b.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

// Loudness as heard: the RMS of the 50 ms windows within 30 dB of the clip's loudest window, so a short
// effect's silent tail and a piece's quiet breaths do not count as quietness.
inline float ActiveRms(const Buffer& b) {
    const std::size_t window = FramesFor(0.05);
    std::vector<double> power;
    for (std::size_t start = 0; start + window <= b.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            sum += static_cast<double>(b[i]) * b[i];
        }
        power.push_back(sum / static_cast<double>(window));
    }
    if (power.empty()) {
        return Rms(b);
    }
    const double loudest = *std::max_element(power.begin(), power.end());
    double sum = 0;
    std::size_t count = 0;
    for (double p : power) {
        if (p >= loudest * 1e-3) {
            sum += p;
            ++count;
        }
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

inline double Decibels(float linear) {
    return linear > 0 ? 20.0 * std::log10(static_cast<double>(linear)) : -120.0;
}

// Scales so the loudest sample sits at `peak` (linear).
inline void Normalise(Buffer& b, float peak) {
    const float current = Peak(b);
    if (current > 0) {
        const float gain = peak / current;
        for (float& s : b) {
            s *= gain;
        }
    }
}

// Short raised-cosine ramps at both ends, so a clip never starts or stops with a click.
inline void FadeEnds(Buffer& b, double inSeconds, double outSeconds) {
    const std::size_t in = std::min(b.size(), FramesFor(inSeconds));
    const std::size_t out = std::min(b.size(), FramesFor(outSeconds));
    for (std::size_t i = 0; i < in; ++i) {
        b[i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(in)));
    }
    for (std::size_t i = 0; i < out; ++i) {
        b[b.size() - 1 - i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(out)));
    }
}

}  // namespace synth
