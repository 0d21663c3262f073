// The music: a 48-bar piece at 80 beats a minute (144 s) in C major that loops without a seam. Five
// sections keep ten minutes of play from sounding like one phrase over and over:
//   A  12 bars  Cmaj7 Am7 Fmaj7 G6 | Cmaj7 Em7 Fmaj7 Gsus4 | Am7 Fmaj7 Dm7 G, the flute's tune
//   A' 12 bars  the same chords, a new tune on the kalimba's other pattern, the flute an octave lower
//   B   8 bars  Am7 Fmaj7 Cmaj7 G | Dm7 Am7 Fmaj7 Gsus4: no flute, slow bells, a walking bass
//   C  12 bars  the first chords again, a higher tune and a counter-line under it
//   D   4 bars  Fmaj7 Em7 Dm7 Gsus4: the pad and the bass alone, a breath before the start
// on a warm pad, a kalimba-like arpeggio and a soft bass, in a room. The tunes of A', C and the bells of
// B are drawn from the chords by a seeded walk (chord tones on the strong beats), so they differ from
// each other but are the same on every build. The piece is rendered twice in a row and the second pass
// kept, so the room's tail and the notes ringing over the end are already there at the start.

#include <array>
#include <cmath>
#include <vector>

#include "sounds.h"

namespace synth {
namespace {

constexpr double BEAT = 60.0 / 80.0;  // seconds
constexpr int BEATS_PER_BAR = 4;

struct Note {
    double start;   // seconds
    double length;  // seconds
    double midi;
    double velocity;
};

struct Chord {
    std::array<int, 4> pad;  // voiced around the middle of the keyboard
    int bass;
    int fifth;
};

constexpr Chord CMAJ7{{48, 55, 59, 64}, 48, 55}, AM7{{45, 52, 55, 60}, 45, 52},
    FMAJ7{{53, 57, 60, 64}, 41, 48}, G6{{50, 55, 59, 64}, 43, 50}, EM7{{52, 55, 59, 62}, 40, 47},
    GSUS{{50, 55, 60, 65}, 43, 50}, DM7{{50, 53, 57, 60}, 38, 45}, G{{50, 55, 59, 62}, 43, 50};

const std::vector<Chord> FIRST = {CMAJ7, AM7, FMAJ7, G6, CMAJ7, EM7, FMAJ7, GSUS, AM7, FMAJ7, DM7, G};
const std::vector<Chord> MIDDLE = {AM7, FMAJ7, CMAJ7, G, DM7, AM7, FMAJ7, GSUS};
const std::vector<Chord> BREATH = {FMAJ7, EM7, DM7, GSUS};

// A tune as (bar, beat, beats, note), bars counted within its section.
struct MelodyNote {
    int bar;
    double beat, beats;
    int midi;
};
const std::vector<MelodyNote> TUNE_A = {
    {0, 0, 1.5, 76}, {0, 1.5, 0.5, 74}, {0, 2, 1, 72},   {0, 3, 1, 67},      // E D C G
    {1, 0, 1, 69},   {1, 1, 1, 72},     {1, 2, 2, 76},                       // A C E
    {2, 0, 1.5, 81}, {2, 1.5, 0.5, 79}, {2, 2, 1, 77},   {2, 3, 1, 76},      // A G F E
    {3, 0, 3, 74},                                                           // D
    {4, 0, 1, 76},   {4, 1, 1, 79},     {4, 2, 1.5, 84}, {4, 3.5, 0.5, 83},  // E G C B
    {5, 0, 2, 79},   {5, 2, 1, 76},     {5, 3, 1, 74},                       // G E D
    {6, 0, 1, 72},   {6, 1, 1, 74},     {6, 2, 1, 76},   {6, 3, 1, 81},      // C D E A
    {7, 0, 3.5, 79},                                                         // G
    {8, 0, 1, 76},   {8, 1, 1, 72},     {8, 2, 2, 69},                       // E C A
    {9, 0, 1, 69},   {9, 1, 1, 72},     {9, 2, 1.5, 77}, {9, 3.5, 0.5, 76},  // A C F E
    {10, 0, 2, 74},  {10, 2, 1, 77},    {10, 3, 1, 81},                      // D F A
    {11, 0, 2, 79},  {11, 2, 1, 77},    {11, 3, 1, 74},                      // G F D
};

// A tune over `chords` by a seeded walk: each bar one of a few rhythms, chord tones on the beats that
// carry weight, steps of the scale between, in [low, high]; the last bar holds a long note.
std::vector<MelodyNote> WalkedTune(const std::vector<Chord>& chords, std::uint64_t seed, int low, int high) {
    static constexpr int SCALE[] = {0, 2, 4, 5, 7, 9, 11};
    static const std::vector<std::vector<double>> RHYTHMS = {
        {1, 1, 2}, {1.5, 0.5, 1, 1}, {2, 1, 1}, {1, 1, 1, 1}, {0.5, 0.5, 1, 2}, {3, 1}, {1, 0.5, 0.5, 2}};
    Random random(seed);
    auto inScale = [](int midi) {
        for (int d : SCALE) {
            if (((midi % 12) + 12) % 12 == d) {
                return true;
            }
        }
        return false;
    };
    auto nearestChordTone = [&](const Chord& c, int around) {
        int best = around, bestDistance = 100;
        for (int tone : c.pad) {
            for (int octave = -2; octave <= 3; ++octave) {
                int m = tone + 12 * octave;
                if (m >= low && m <= high && std::abs(m - around) < bestDistance) {
                    best = m;
                    bestDistance = std::abs(m - around);
                }
            }
        }
        return best;
    };
    std::vector<MelodyNote> tune;
    int current = (low + high) / 2;
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const bool last = bar + 1 == chords.size();
        const auto& rhythm = last ? std::vector<double>{3.5} : RHYTHMS[random.Next() % RHYTHMS.size()];
        double beat = 0;
        for (double length : rhythm) {
            const bool strong = beat == 0 || beat == 2;
            if (strong) {
                current = nearestChordTone(chords[bar], current + static_cast<int>(random.Range(-4, 5)));
            } else {
                int step = random.Bipolar() < 0 ? -1 : 1;
                int next = current + step;
                while (!inScale(next)) {
                    next += step;
                }
                if (next < low || next > high) {
                    next = current - (next - current);
                    while (!inScale(next)) {
                        next -= step;
                    }
                }
                current = next;
            }
            tune.push_back({static_cast<int>(bar), beat, length, current});
            beat += length;
        }
    }
    return tune;
}

// One cycle of a waveform from its harmonics' levels, read with linear interpolation.
class Wavetable {
  public:
    explicit Wavetable(std::initializer_list<double> harmonics) : _table(SIZE + 1, 0.0f) {
        double peak = 0;
        std::vector<double> cycle(SIZE, 0.0);
        for (std::size_t i = 0; i < SIZE; ++i) {
            int k = 1;
            for (double level : harmonics) {
                cycle[i] += level * std::sin(TWO_PI * k * static_cast<double>(i) / SIZE);
                ++k;
            }
            peak = std::max(peak, std::fabs(cycle[i]));
        }
        for (std::size_t i = 0; i < SIZE; ++i) {
            _table[i] = static_cast<float>(cycle[i] / peak);
        }
        _table[SIZE] = _table[0];
    }
    // `phase` in cycles, [0, 1).
    float At(double phase) const {
        const double x = phase * SIZE;
        const auto i = static_cast<std::size_t>(x);
        const float frac = static_cast<float>(x - static_cast<double>(i));
        return _table[i] + (_table[i + 1] - _table[i]) * frac;
    }

  private:
    static constexpr std::size_t SIZE = 4096;
    std::vector<float> _table;
};

class Mix {
  public:
    explicit Mix(double seconds) : dry(FramesFor(seconds)), send(FramesFor(seconds)) {}
    // Adds one sample of a voice panned `pan`, with `reverb` of it sent to the room.
    void Add(std::size_t frame, float sample, std::pair<float, float> pan, float reverb) {
        if (frame >= dry.Frames()) {
            return;
        }
        dry.left[frame] += sample * pan.first;
        dry.right[frame] += sample * pan.second;
        send.left[frame] += sample * pan.first * reverb;
        send.right[frame] += sample * pan.second * reverb;
    }
    Stereo dry;
    Stereo send;
};

double Envelope(double t, double length, double attack, double release) {
    if (t < 0) {
        return 0;
    }
    const double rise = std::min(1.0, t / attack);
    const double in = rise * rise * (3.0 - 2.0 * rise);
    if (t <= length) {
        return in;
    }
    const double fall = (t - length) / release;
    return fall >= 1.0 ? 0.0 : in * (1.0 - fall) * (1.0 - fall);
}

void Pad(Mix& mix, const Note& n, double pan) {
    static const Wavetable warm{1.0, 0.42, 0.22, 0.13, 0.08, 0.05, 0.03, 0.02, 0.012, 0.008};
    const double attack = 1.1, release = 1.6;
    const std::size_t first = FramesFor(n.start);
    const std::size_t frames = FramesFor(n.length + release);
    const double hz = MidiToHz(n.midi);
    const auto gains = PanGains(pan);
    double a = 0, b = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // Two voices a few cents apart beat slowly against each other: the pad breathes.
        a += hz * 1.0023 / SAMPLE_RATE;
        b += hz * 0.9977 / SAMPLE_RATE;
        a -= std::floor(a);
        b -= std::floor(b);
        const double level = Envelope(t, n.length, attack, release) * n.velocity * 0.045;
        mix.Add(first + i, static_cast<float>(level * (warm.At(a) + warm.At(b))), gains, 0.55f);
    }
}

void Pluck(Mix& mix, const Note& n, double pan) {
    const std::size_t first = FramesFor(n.start);
    const std::size_t frames = FramesFor(2.4);
    const double hz = MidiToHz(n.midi);
    const auto gains = PanGains(pan);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double p = TWO_PI * hz * t;
        const double tone = std::sin(p) + 0.3 * std::sin(2 * p) * std::exp(-t / 0.15) +
                            0.1 * std::sin(5.4 * p) * std::exp(-t / 0.03);
        const double level = std::min(1.0, t / 0.003) * std::exp(-t / 0.7) * n.velocity * 0.075;
        mix.Add(first + i, static_cast<float>(level * tone), gains, 0.6f);
    }
}

void Bass(Mix& mix, const Note& n) {
    static const Wavetable round{1.0, 0.3, 0.1};
    const double release = 0.25;
    const std::size_t first = FramesFor(n.start);
    const std::size_t frames = FramesFor(n.length + release);
    const double hz = MidiToHz(n.midi);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        phase += hz / SAMPLE_RATE;
        phase -= std::floor(phase);
        const double body = 0.6 + 0.4 * std::exp(-t / 0.4);
        const double level = Envelope(t, n.length, 0.015, release) * body * n.velocity * 0.17;
        mix.Add(first + i, static_cast<float>(level * round.At(phase)), {0.7071f, 0.7071f}, 0.1f);
    }
}

void Lead(Mix& mix, const Note& n, std::uint64_t seed) {
    static const Wavetable flute{1.0, 0.12, 0.05, 0.015};
    const double release = 0.3;
    const std::size_t first = FramesFor(n.start);
    const std::size_t frames = FramesFor(n.length + release);
    const double hz = MidiToHz(n.midi);
    const auto gains = PanGains(-0.2);
    Random noise(seed);
    Biquad breath = Biquad::BandPass(hz * 2.0, 2.0);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // Vibrato only once the note has settled, as a player would.
        const double vibrato =
            0.006 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.3)) * std::sin(TWO_PI * 5.0 * t);
        phase += hz * (1.0 + vibrato) / SAMPLE_RATE;
        phase -= std::floor(phase);
        const double air = breath.Process(static_cast<float>(noise.Bipolar())) * 0.05;
        const double level = Envelope(t, n.length, 0.07, release) * n.velocity * 0.13;
        mix.Add(first + i, static_cast<float>(level * (flute.At(phase) + air)), gains, 0.5f);
    }
}

struct Section {
    const std::vector<Chord>* chords;
    std::vector<MelodyNote> tune;
    int leadShift = 0;                // semitones the flute plays the tune at
    int arpeggio = 0;                 // which kalimba pattern; -1: none
    bool bells = false;               // the tune on the kalimba's bell register instead of the flute
    bool walkingBass = false;         // a bass note on every beat
    std::vector<MelodyNote> counter;  // a second, quieter line
};

std::vector<Section> Sections() {
    std::vector<Section> s;
    s.push_back({&FIRST, TUNE_A, 0, 0, false, false, {}});
    s.push_back({&FIRST, WalkedTune(FIRST, 7, 64, 79), -12, 1, false, false, {}});
    s.push_back({&MIDDLE, WalkedTune(MIDDLE, 11, 72, 88), 0, -1, true, true, {}});
    s.push_back({&FIRST, WalkedTune(FIRST, 23, 74, 88), 0, 0, false, false, WalkedTune(FIRST, 31, 60, 69)});
    s.push_back({&BREATH, {}, 0, -1, false, false, {}});
    return s;
}

}  // namespace

Stereo MainMusic() {
    Random human(2024);
    // The notes of one pass, humanised once so both passes are the same.
    std::vector<Note> pads, plucks, basses, leads, bells;
    const double bar = BEATS_PER_BAR * BEAT;
    double sectionStart = 0;
    for (const Section& section : Sections()) {
        const auto& chords = *section.chords;
        for (std::size_t b = 0; b < chords.size(); ++b) {
            const Chord& chord = chords[b];
            const double start = sectionStart + static_cast<double>(b) * bar;
            for (int tone : chord.pad) {
                pads.push_back({start, bar, static_cast<double>(tone), section.arpeggio < 0 ? 1.15 : 1.0});
            }
            if (section.walkingBass) {
                const int walk[] = {chord.bass, chord.fifth, chord.bass + 12, chord.fifth};
                for (int k = 0; k < 4; ++k) {
                    basses.push_back(
                        {start + k * BEAT, BEAT - 0.05, static_cast<double>(walk[k]), k ? 0.75 : 0.95});
                }
            } else {
                basses.push_back({start, 2 * BEAT - 0.05, static_cast<double>(chord.bass), 1.0});
                basses.push_back({start + 2 * BEAT, 2 * BEAT - 0.05, static_cast<double>(chord.fifth), 0.85});
            }
            static constexpr int PATTERNS[2][8] = {{0, 1, 2, 3, 2, 1, 2, 3}, {3, 2, 1, 2, 0, 2, 3, 1}};
            if (section.arpeggio >= 0) {
                for (int e = 0; e < 8; ++e) {
                    const double when = start + e * BEAT / 2 + human.Range(-0.006, 0.006);
                    const double accent = (e % 2 == 0) ? 1.0 : 0.8;
                    const int tone = chord.pad[static_cast<std::size_t>(PATTERNS[section.arpeggio][e])];
                    plucks.push_back(
                        {std::max(0.0, when), 0.0, tone + 12.0, accent * human.Range(0.85, 1.0)});
                }
            }
        }
        for (const MelodyNote& m : section.tune) {
            const double when = sectionStart + m.bar * bar + m.beat * BEAT + human.Range(-0.008, 0.008);
            Note n{std::max(0.0, when), m.beats * BEAT * 0.95,
                   static_cast<double>(m.midi + section.leadShift), human.Range(0.85, 1.0)};
            (section.bells ? bells : leads).push_back(n);
        }
        for (const MelodyNote& m : section.counter) {
            const double when = sectionStart + m.bar * bar + m.beat * BEAT + human.Range(-0.008, 0.008);
            leads.push_back({std::max(0.0, when), m.beats * BEAT * 0.9, static_cast<double>(m.midi),
                             human.Range(0.45, 0.55)});
        }
        sectionStart += static_cast<double>(chords.size()) * bar;
    }
    const double loopSeconds = sectionStart;

    Mix mix(2 * loopSeconds);
    for (int pass = 0; pass < 2; ++pass) {
        const double offset = pass * loopSeconds;
        auto moved = [offset](Note n) {
            n.start += offset;
            return n;
        };
        for (std::size_t i = 0; i < pads.size(); ++i) {
            Pad(mix, moved(pads[i]), (i % 2 == 0) ? -0.45 : 0.45);
        }
        for (std::size_t i = 0; i < plucks.size(); ++i) {
            Pluck(mix, moved(plucks[i]), 0.3 - 0.2 * static_cast<double>(i % 4) / 3.0);
        }
        for (std::size_t i = 0; i < bells.size(); ++i) {
            // a bell: the kalimba's voice an octave up, held longer and softer
            Note n = moved(bells[i]);
            n.velocity *= 0.8;
            Pluck(mix, n, (i % 2 == 0) ? -0.3 : 0.35);
        }
        for (const Note& n : basses) {
            Bass(mix, moved(n));
        }
        for (std::size_t i = 0; i < leads.size(); ++i) {
            Lead(mix, moved(leads[i]), 1000 + i);
        }
    }

    Reverb room(0.86, 0.3);
    const std::size_t loop = FramesFor(loopSeconds);
    Stereo out(loop);
    for (std::size_t i = 0; i < mix.dry.Frames(); ++i) {
        const auto [wetLeft, wetRight] = room.Process(mix.send.left[i], mix.send.right[i]);
        if (i >= loop && i - loop < loop) {
            out.left[i - loop] = mix.dry.left[i] + wetLeft * 0.9f;
            out.right[i - loop] = mix.dry.right[i] + wetRight * 0.9f;
        }
    }
    const float peak = std::max(Peak(out.left), Peak(out.right));
    if (peak > 0) {
        const float gain = 0.6f / peak;
        for (std::size_t i = 0; i < loop; ++i) {
            out.left[i] *= gain;
            out.right[i] *= gain;
        }
    }
    return out;
}

}  // namespace synth
