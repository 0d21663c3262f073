// Writes the game's clips as WAV files into the folder given:
//   sound_synth assets/Sounds
// main_music, tap, tap_switcher and cat_click_1 .. cat_click_7.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "sounds.h"

namespace {

double Seconds(std::size_t frames) {
    return static_cast<double>(frames) / synth::SAMPLE_RATE;
}

// Prints a line only for a clip that was written, and hands `ok` back unchanged so main can fold
// it into the overall result.
bool Report(bool ok, const std::string& name, std::size_t frames, float peak) {
    if (ok) {
        std::printf("sound_synth: %-13s %6.2f s, peak %.2f\n", name.c_str(), Seconds(frames), peak);
    }
    return ok;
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
    // A folder that already exists is not an error here, so the tool can be run again over its
    // earlier output.
    if (ec) {
        std::fprintf(stderr, "sound_synth: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    auto path = [&](const std::string& name) { return (folder / (name + ".wav")).string(); };

    bool ok = true;
    // Voice has cases for 1 to 6; index 7 reaches its default branch, the long meow.
    for (int i = 1; i <= 7; ++i) {
        const std::string name = "cat_click_" + std::to_string(i);
        const synth::Buffer cat = synth::CatSound(i);
        // `ok` stands last on purpose: with it first, && would stop at the first failure and the
        // later clips would not be written.
        ok = Report(synth::WriteWav(path(name), cat), name, cat.size(), synth::Peak(cat)) && ok;
    }
    const synth::Buffer tap = synth::Tap();
    ok = Report(synth::WriteWav(path("tap"), tap), "tap", tap.size(), synth::Peak(tap)) && ok;
    const synth::Buffer click = synth::SwitchClick();
    ok = Report(synth::WriteWav(path("tap_switcher"), click), "tap_switcher", click.size(),
                synth::Peak(click)) &&
         ok;
    const synth::Stereo music = synth::MainMusic();
    // MainMusic scales both sides by one gain, so the louder side gives the peak, about 0.60.
    ok = Report(synth::WriteWav(path("main_music"), music), "main_music", music.Frames(),
                std::max(synth::Peak(music.left), synth::Peak(music.right))) &&
         ok;
    return ok ? 0 : 1;
}
