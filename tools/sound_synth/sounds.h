#pragma once
// The game's clips, each made from nothing but arithmetic.

#include <string>

#include "dsp.h"

namespace synth {

// Seven different cats, `index` 1..7: meows, a trill, a kitten's mew, a purr that chirps.
Buffer CatSound(int index);
// A soft wooden tap for buttons.
Buffer Tap();
// The click of a switch: press and release.
Buffer SwitchClick();
// The music loop: a calm chord progression with a soft melody, seamless from its end to its start.
Stereo MainMusic();

// 16-bit PCM WAV, written next to the target and renamed over it so readers never see half a file.
bool WriteWav(const std::string& path, const Buffer& mono);
bool WriteWav(const std::string& path, const Stereo& stereo);

}  // namespace synth
