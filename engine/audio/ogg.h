#pragma once
// Ogg Vorbis reading (the compressed form of the game's clips): mono or stereo, any rate. Samples come out
// as floats in [-1, 1], interleaved, in the same form as a WAV's.
//
// Input is treated as untrusted: a stream that cannot be opened, has more than two channels or decodes
// to nothing gives none with a reason; a stream cut short is read as far as it goes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/wav.h"

namespace engine {

// True when the bytes start like an Ogg stream ("OggS").
bool LooksLikeOgg(std::string_view bytes);

// Decodes a whole file's bytes. On failure returns none and sets `error`.
std::optional<WavData> ParseOgg(std::string_view bytes, std::string& error);

// The same decoding in slices, for a caller that spreads a long clip over frames. The bytes must outlive
// the decoder.
//
//   OggDecoder d;
//   if (!d.Open(bytes, error)) ...;
//   while (d.DecodeFor(0.004)) co_await NextFrame();
//   auto clip = d.Finish(error);   // none with `error` set when it held no samples
class OggDecoder {
  public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    bool Open(std::string_view bytes, std::string& error);
    // Decodes for about `seconds` of the caller's time; false once the stream has ended.
    bool DecodeFor(double seconds);
    std::optional<WavData> Finish(std::string& error);

  private:
    struct Stream;
    std::unique_ptr<Stream> _stream;
    WavData _out;
};

// Decoding as a clip plays, a buffer at a time, as 16-bit samples (what the device takes): a long clip
// costs its compressed bytes and a few buffers instead of minutes of PCM. The bytes must outlive it.
class OggStream {
  public:
    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // False with `error` set when the bytes are not a playable stream (as for ParseOgg).
    bool Open(std::string_view bytes, std::string& error);
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    // Frames (samples per channel) in the whole stream, as its last page says.
    std::uint64_t LengthFrames() const { return _frames; }
    // Up to `frames` frames, interleaved, into `out` (room for frames * Channels()); 0 at the end.
    int Read(std::int16_t* out, int frames);
    // Back to the first sample; false when the stream cannot go back (it is then at its end).
    bool Rewind();

  private:
    struct Stream;
    std::unique_ptr<Stream> _stream;
    int _sampleRate = 0;
    int _channels = 0;
    std::uint64_t _frames = 0;
};

}  // namespace engine
