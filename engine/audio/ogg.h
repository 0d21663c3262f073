#pragma once
// Ogg Vorbis reading (the compressed form of the game's clips): mono or stereo, any rate. Samples come out
// as floats in [-1, 1], interleaved, in the same form as a WAV's.
//
// Input is treated as untrusted: a stream that cannot be opened, has more than two channels or decodes
// to nothing gives none with a reason; a stream cut short is read as far as it goes.

#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/wav.h"

namespace engine {

// True when the bytes start like an Ogg stream ("OggS").
bool LooksLikeOgg(std::string_view bytes);

// Decodes a whole file's bytes. On failure returns none and sets `error`.
std::optional<WavData> ParseOgg(std::string_view bytes, std::string& error);

}  // namespace engine
