#pragma once
// The toy's sounds, made in memory rather than shipped as files: a "pop" for a tapped dot and the
// framework's "tap" for buttons (the view base plays it before a button acts).

#include <vector>

#include "engine/audio/audio_clip.h"

namespace TapDots {

std::vector<engine::AudioClipRef> MakeSounds();

}  // namespace TapDots
