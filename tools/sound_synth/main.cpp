// Writes the game's clips as WAV files into the folder given:
//   sound_synth assets/Sounds
// main_music, tap, tap_switcher and cat_click_1 .. cat_click_7.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "sounds.h"

namespace {

// Renders the effects first and the music last, because the music's gain comes from the effects'
// measured loudness. Each effect is synthesised, measured with ActiveRms into a shared list and
// written at once; the list's median then sets the level of the music. A failed write clears a
// running flag but does not stop the run, and the exit code is 1 if that flag was cleared, 2 for
// wrong arguments.
double Seconds(std::size_t frames) {
    return static_cast<double>(frames) / synth::SAMPLE_RATE;
}

// The clip's figures: length, peak and RMS over the whole clip, and the loudness as heard (ActiveRms).
bool Report(bool ok, const std::string& name, std::size_t frames, float peak, float rms, float active) {
    if (ok) {
        std::printf("sound_synth: %-13s %6.2f s, peak %6.1f dBFS, RMS %6.1f dBFS, loudness %6.1f dBFS\n",
                    name.c_str(), Seconds(frames), synth::Decibels(peak), synth::Decibels(rms),
                    synth::Decibels(active));
    }
    return ok;
}

// The write happens while Report's arguments are evaluated, so its result decides whether the
// figures are printed.
bool WriteMono(const std::string& file, const std::string& name, const synth::Buffer& b) {
    return Report(synth::WriteWav(file, b), name, b.size(), synth::Peak(b), synth::Rms(b),
                  synth::ActiveRms(b));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_synth OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists is not an error here, so repeated runs into the same place
    // work.
    if (ec) {
        std::fprintf(stderr, "sound_synth: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    auto path = [&](const std::string& name) { return (folder / (name + ".wav")).string(); };

    bool ok = true;
    std::vector<float> loudness;
    for (int i = 1; i <= 7; ++i) {
        const std::string name = "cat_click_" + std::to_string(i);
        const synth::Buffer cat = synth::CatSound(i);
        loudness.push_back(synth::ActiveRms(cat));
        // The call stands before `&& ok` so that an earlier failure cannot short-circuit it and
        // skip this clip.
        ok = WriteMono(path(name), name, cat) && ok;
    }
    const synth::Buffer tap = synth::Tap();
    loudness.push_back(synth::ActiveRms(tap));
    ok = WriteMono(path("tap"), "tap", tap) && ok;
    const synth::Buffer click = synth::SwitchClick();
    loudness.push_back(synth::ActiveRms(click));
    ok = WriteMono(path("tap_switcher"), "tap_switcher", click) && ok;

    // The music as loud as the effects are (their median loudness as heard), its peaks kept below full
    // scale by a soft knee that leaves everything under it untouched.
    synth::Stereo music = synth::MainMusic();
    std::sort(loudness.begin(), loudness.end());
    // Nine values, seven cats and two button sounds, so index 4 is the true median; the sort must
    // come first.
    const float target = loudness[loudness.size() / 2];
    // Left and right are laid end to end so that one loudness figure covers both channels.
    synth::Buffer both(music.left);
    both.insert(both.end(), music.right.begin(), music.right.end());
    const float current = synth::ActiveRms(both);
    // A silent render would divide by zero, so it keeps a gain of 1.
    const float gain = current > 0 ? target / current : 1.0f;
    constexpr float KNEE = 0.8f, CEILING = 0.98f;
    auto shape = [&](float v) {
        v *= gain;
        const float a = std::fabs(v);
        if (a <= KNEE) {
            return v;
        }
        const float over = (a - KNEE) / (CEILING - KNEE);
        // The curve leaves the knee with slope 1, so there is no corner: a scaled sample of 1.0
        // gives over = 1.11 and comes out near 0.945. MainMusic peaks at 0.6, so this branch needs
        // a gain above about 1.33.
        return std::copysign(KNEE + (CEILING - KNEE) * std::tanh(over), v);
    };
    for (std::size_t i = 0; i < music.Frames(); ++i) {
        music.left[i] = shape(music.left[i]);
        music.right[i] = shape(music.right[i]);
    }
    // `both` is a copy from before the shaping, so it is refilled for the report to measure what
    // is written.
    both.assign(music.left.begin(), music.left.end());
    both.insert(both.end(), music.right.begin(), music.right.end());
    ok = Report(synth::WriteWav(path("main_music"), music), "main_music", music.Frames(), synth::Peak(both),
                synth::Rms(both), synth::ActiveRms(both)) &&
         ok;
    std::printf("sound_synth: the effects' median loudness %.1f dBFS; the music matched to it\n",
                synth::Decibels(target));
    return ok ? 0 : 1;
}
