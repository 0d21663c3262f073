#pragma once
// A loaded sound: a name, its length and its samples (mono or interleaved stereo float PCM), or, for a
// long compressed clip opened as a stream, only its compressed bytes, decoded a buffer at a time by the
// player that plays it (minutes of music are tens of megabytes as PCM, half a megabyte as Ogg).
//
//   AudioClipRef tap = AudioClip::Load("Sounds/tap.ogg");   // assets/Sounds/tap.ogg, named "tap"
//   AudioClipRef music = AudioClip::OpenStream("Sounds/main_music.ogg");
//
// The samples reach the output device on first play. Unload() frees the samples and the device's copy and
// stops every player using the clip; a clip read from a resource reads it again when it is next played,
// so a clip that one scene unloads still plays for the next. The length stays known after unloading.

#include <cstdint>
#if !defined(__EMSCRIPTEN__)
#include <future>
#endif
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/wav.h"

namespace engine {

class AudioClip;
class OggDecoder;
using AudioClipRef = std::shared_ptr<AudioClip>;

class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // An Ogg Vorbis or WAV resource under the shared resources' root: the path as given when it ends in
    // ".ogg" or ".wav", else with ".ogg" added, else with ".wav". Named after the file
    // ("Sounds/cat_click_1.ogg" -> "cat_click_1"). None, with an error line, when it is missing or cannot
    // be read.
    static AudioClipRef Load(std::string_view resourcePath);
    // The same resource as a stream when it is compressed (a WAV loads whole); none, with an error line,
    // when it is missing or its headers cannot be read.
    static AudioClipRef OpenStream(std::string_view resourcePath);
    // Each of the resources; the ones that cannot be loaded are left out (each with its error line).
    static std::vector<AudioClipRef> LoadAll(const std::vector<std::string>& resourcePaths);
    // A clip from a WAV file's bytes; none with `error` set when they are not a readable WAV.
    static AudioClipRef FromWav(std::string name, std::string_view bytes, std::string& error);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    // Empty for a streamed clip.
    const std::vector<float>& Samples() const { return _samples; }
    // Played by decoding `StreamBytes()` as it goes (an Ogg stream); it has no device buffer.
    bool IsStreamed() const { return _streamed; }
    const std::shared_ptr<const std::string>& StreamBytes() const { return _streamBytes; }
    // Seconds at the normal pitch; kept after Unload.
    float Length() const { return _length; }
    // The resource the clip was read from ("" for clips made in memory).
    const std::string& ResourcePath() const { return _resourcePath; }

    bool IsLoaded() const { return _loaded; }
    void Unload();
    // Reads the resource again; false for clips made in memory or when the file is gone.
    bool Reload();

    // Hands the samples to the output device now, so the first play does not stall a frame on it (a long
    // clip takes a while to convert and copy). False when there is no device, nothing to play, or the clip
    // is streamed.
    bool Preload() { return DeviceBuffer() != 0; }
    // The output device's buffer holding the samples (uploaded, or reloaded, on demand); 0 when there is
    // no device or nothing to play. For the engine's players.
    unsigned DeviceBuffer();
    // Hands the buffer to the device when it closes, which deletes it.
    unsigned TakeDeviceBuffer() {
        unsigned b = _buffer;
        _buffer = 0;
        return b;
    }

  private:
    friend class AudioClipLoad;
    void ReleaseDeviceBuffer();

    std::string _name;
    int _sampleRate;
    int _channels;
    std::vector<float> _samples;
    float _length = 0;  // seconds
    bool _loaded = true;
    std::string _resourcePath;
    unsigned _buffer = 0;
    std::uint64_t _bufferGeneration = 0;
    bool _streamed = false;
    std::shared_ptr<const std::string> _streamBytes;  // shared with the players decoding it
};

// A clip loaded in steps, for a caller that spreads a long clip over frames: the file's bytes, the
// samples, the device's copy. Beside the frames (see SetDecodeBesideFrames) a compressed clip decodes on a
// thread of its own, each step checking whether it is done; where there are no threads (a browser) each
// step decodes a slice of a few milliseconds. AudioClip::Load runs all the steps at once.
//
//   AudioClipLoad load("Sounds/main_music");
//   while (load.Step()) co_await NextFrame();
//   AudioClipRef music = load.Clip();   // none when it could not be loaded (with its error line)
class AudioClipLoad {
  public:
    // `streamed`: a compressed clip becomes a stream (no decoding, no device copy; see
    // AudioClip::OpenStream).
    explicit AudioClipLoad(std::string resourcePath, bool streamed = false);
    ~AudioClipLoad();
    AudioClipLoad(const AudioClipLoad&) = delete;
    AudioClipLoad& operator=(const AudioClipLoad&) = delete;
    // The decoding time a step spends on a compressed clip where there are no threads.
    static constexpr double DECODE_SLICE_SECONDS = 0.006;
    // Whether a compressed clip decodes beside the frames (on a thread, or in slices); off by default, so a
    // run on a controlled clock takes the same steps every time (the whole clip in one step, as a WAV).
    // A windowed host turns it on.
    static void SetDecodeBesideFrames(bool on);
    static bool DecodesBesideFrames();
    // Runs the next step; false once nothing is left (loaded, or failed with an error line).
    bool Step();
    const AudioClipRef& Clip() const { return _clip; }

  private:
    friend class AudioClip;
    enum class Stage { Read, Decode, Upload, Done };
    std::string _path;
    Stage _stage = Stage::Read;
    std::string _file;
    std::string _bytes;
    std::unique_ptr<OggDecoder> _ogg;  // while a compressed clip is being decoded in slices
#if !defined(__EMSCRIPTEN__)
    struct Decoded {
        std::optional<WavData> wav;
        std::string error;
    };
    std::future<Decoded> _decoded;  // or on its thread
#endif
    bool _compressed = false;
    bool _atOnce = false;        // AudioClip::Load: no thread, no slices
    bool _besideFrames = false;  // decided when the bytes are read
    bool _streamed = false;
    AudioClipRef _clip;
};

}  // namespace engine
