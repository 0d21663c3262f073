/*
 * Turns Ogg Vorbis and WAV resources into clips and puts their samples into OpenAL buffers. A load
 * is a small state machine, AudioClipLoad::Step, which reads, decodes and uploads; Load and
 * OpenStream run it to the end in a loop. A compressed clip opened as a stream skips the full
 * decode and the upload and keeps its file bytes for the players. Otherwise the samples stay in
 * the clip, and DeviceBuffer converts them on demand, reading the resource again after Unload. A
 * buffer number counts only together with the device generation it was made under.
 */
#include "engine/audio/audio_clip.h"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/ogg.h"
#include "engine/audio/wav.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/read_file.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

// The sample count covers all channels, so the rate is multiplied by the channel count: 88200
// samples at 44100 Hz in stereo give 1 second. A rate or channel count of zero or less gives 0
// instead of a division by zero.
float LengthOf(std::size_t sampleCount, int sampleRate, int channels) {
    return sampleRate > 0 && channels > 0 ? static_cast<float>(static_cast<double>(sampleCount) /
                                                               (static_cast<double>(sampleRate) * channels))
                                          : 0.0f;
}

bool EndsWith(std::string_view path, std::string_view suffix) {
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
}

bool HasClipExtension(std::string_view path) {
    return EndsWith(path, ".ogg") || EndsWith(path, ".wav");
}

// "Sounds/tap.ogg" and "Sounds/tap" both give "tap". The length test keeps a file called just
// ".ogg" from ending up with an empty name.
std::string NameOf(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (file.size() > 4 && HasClipExtension(file)) {
        file.remove_suffix(4);
    }
    return std::string(file);
}

// The file a clip's path names: as given with its extension, else the compressed clip, else the WAV.
std::optional<std::filesystem::path> ResolveClip(const Resources& resources, std::string_view resourcePath) {
    if (HasClipExtension(resourcePath)) {
        return resources.Resolve(resourcePath);
    }
    if (!resources.IsSafe(resourcePath)) {
        return std::nullopt;
    }
    for (const char* extension : {".ogg", ".wav"}) {
        if (auto found = resources.Resolve(std::string(resourcePath) + extension)) {
            return found;
        }
    }
    return std::nullopt;
}

// The resource's file and its bytes; false with an error line naming it.
bool ReadResourceBytes(std::string_view resourcePath, std::string& file, std::string& bytes) {
    auto& resources = Resources::Shared();
    auto found = ResolveClip(resources, resourcePath);
    if (!found) {
        Log::Error(Format("Audio: no clip '{0}' under '{1}'", resourcePath, resources.Root().string()));
        return false;
    }
    file = found->string();
    std::string error;
    if (!ReadWholeFile(*found, bytes, error)) {
        Log::Error(Format("Audio: cannot read clip: {0}", error));
        return false;
    }
    return true;
}

// Either sign is enough: Ogg data under a .wav name goes to the Ogg parser, and so does a damaged
// file named .ogg, whose error then speaks of Ogg Vorbis rather than WAV.
bool IsOgg(const std::string& file, std::string_view bytes) {
    return LooksLikeOgg(bytes) || EndsWith(file, ".ogg");
}

void LogUnreadable(const std::string& file, bool ogg, const std::string& error) {
    Log::Error(
        Format("Audio: clip '{0}' is not a readable {1} file: {2}", file, ogg ? "Ogg Vorbis" : "WAV", error));
}

// Either form, told apart by the bytes rather than the name.
std::optional<WavData> DecodeResource(const std::string& file, std::string_view bytes) {
    std::string error;
    const bool ogg = IsOgg(file, bytes);
    auto wav = ogg ? ParseOgg(bytes, error) : ParseWav(bytes, error);
    if (!wav) {
        LogUnreadable(file, ogg, error);
    }
    return wav;
}

// Reads the resource's WAV; none with an error line naming it.
std::optional<WavData> ReadResource(std::string_view resourcePath) {
    std::string file, bytes;
    if (!ReadResourceBytes(resourcePath, file, bytes)) {
        return std::nullopt;
    }
    return DecodeResource(file, bytes);
}

}  // namespace

// Members are initialised in the order the class declares them, so _samples is filled before
// _length reads its size. Declaring _length above _samples would break this, and the parameter
// itself has already been moved from.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate),
      _channels(channels),
      _samples(std::move(samples)),
      _length(LengthOf(_samples.size(), sampleRate, channels)) {}

AudioClip::~AudioClip() {
    ReleaseDeviceBuffer();
}

AudioClipRef AudioClip::Load(std::string_view resourcePath) {
    AudioClipLoad load{std::string(resourcePath)};
    // Set before the first step, because the Read stage uses it to decide against a thread or
    // slices.
    load._atOnce = true;
    while (load.Step()) {
    }
    return load.Clip();
}

AudioClipRef AudioClip::OpenStream(std::string_view resourcePath) {
    AudioClipLoad load{std::string(resourcePath), true};
    load._atOnce = true;
    while (load.Step()) {
    }
    return load.Clip();
}

AudioClipLoad::AudioClipLoad(std::string resourcePath, bool streamed)
    : _path(std::move(resourcePath)), _streamed(streamed) {}

// Defined here because the header only forward-declares OggDecoder, and unique_ptr needs the whole
// type to delete one. Destroying a future from std::async also waits for its thread.
AudioClipLoad::~AudioClipLoad() = default;

namespace {
std::atomic<bool> g_decodeBesideFrames{false};
}

void AudioClipLoad::SetDecodeBesideFrames(bool on) {
    g_decodeBesideFrames = on;
}

bool AudioClipLoad::DecodesBesideFrames() {
    return g_decodeBesideFrames;
}

// One call runs at most one stage; Decode may take several calls, with _stage unchanged between
// them. Once Done, further calls return false and change nothing, and Clip() is null if reading or
// decoding failed.
bool AudioClipLoad::Step() {
    switch (_stage) {
        case Stage::Read:
            _stage = ReadResourceBytes(_path, _file, _bytes) ? Stage::Decode : Stage::Done;
            _compressed = IsOgg(_file, _bytes);
            // Fixed for the whole load: were the switch read again later, turning it off midway
            // could send a clip whose bytes already moved to the thread into the direct decoder.
            _besideFrames = _compressed && !_atOnce && DecodesBesideFrames();
            return _stage != Stage::Done;
        case Stage::Decode: {
            if (_compressed && _streamed) {
                // Only the headers are read now, for the length and to refuse a damaged file here.
                std::string error;
                OggStream probe;
                if (!probe.Open(_bytes, error)) {
                    LogUnreadable(_file, true, error);
                    _bytes = std::string();
                    _stage = Stage::Done;
                    return false;
                }
                _clip = std::make_shared<AudioClip>(NameOf(_path), probe.SampleRate(), probe.Channels(),
                                                    std::vector<float>());
                // The constructor worked out 0 from the empty sample list. Frames are divided by
                // the rate alone, without the channel count: 441000 frames at 44100 Hz give 10
                // seconds.
                _clip->_length = static_cast<float>(static_cast<double>(probe.LengthFrames()) /
                                                    static_cast<double>(probe.SampleRate()));
                _clip->_streamed = true;
                _clip->_streamBytes = std::make_shared<const std::string>(std::move(_bytes));
                _clip->_resourcePath = _path;
                _bytes = std::string();
                _stage = Stage::Done;
                return false;
            }
            std::optional<WavData> wav;
            if (_compressed && !_besideFrames) {
                wav = DecodeResource(_file, _bytes);
            } else if (_compressed) {
                std::string error;
#if !defined(__EMSCRIPTEN__)
                // The future is invalid until the thread starts, so later calls only ask whether
                // it is done. get() makes it invalid again, but the stage changes in the same
                // call, so no second thread starts.
                if (!_decoded.valid()) {
                    // The thread owns the bytes while it runs; a load dropped early waits for it.
                    _decoded = std::async(std::launch::async, [bytes = std::move(_bytes)] {
                        Decoded d;
                        d.wav = ParseOgg(bytes, d.error);
                        return d;
                    });
                    _bytes = std::string();
                }
                if (_decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                    return true;
                }
                Decoded d = _decoded.get();
                wav = std::move(d.wav);
                error = std::move(d.error);
#else
                // The first call opens the decoder and goes on to decode a slice. _bytes is kept
                // until Finish has run, unlike on the thread, which took them over.
                if (!_ogg) {
                    _ogg = std::make_unique<OggDecoder>();
                    if (!_ogg->Open(_bytes, error)) {
                        LogUnreadable(_file, true, error);
                        _ogg.reset();
                        _bytes = std::string();
                        _stage = Stage::Done;
                        return false;
                    }
                }
                if (_ogg->DecodeFor(DECODE_SLICE_SECONDS)) {
                    return true;
                }
                wav = _ogg->Finish(error);
                _ogg.reset();
#endif
                if (!wav) {
                    LogUnreadable(_file, true, error);
                }
            } else {
                wav = DecodeResource(_file, _bytes);
            }
            _bytes = std::string();
            if (!wav) {
                _stage = Stage::Done;
                return false;
            }
            _clip = std::make_shared<AudioClip>(NameOf(_path), wav->sampleRate, wav->channels,
                                                std::move(wav->samples));
            _clip->_resourcePath = _path;
            _stage = Stage::Upload;
            return true;
        }
        case Stage::Upload:
            _clip->Preload();  // when a device is open; otherwise at the first play
            _stage = Stage::Done;
            return false;
        case Stage::Done:
            break;
    }
    return false;
}

// Results keep the order of the paths but not their positions: with the second of three missing,
// the third clip is at index 1.
std::vector<AudioClipRef> AudioClip::LoadAll(const std::vector<std::string>& resourcePaths) {
    std::vector<AudioClipRef> clips;
    for (const auto& path : resourcePaths) {
        if (auto clip = Load(path)) {
            clips.push_back(std::move(clip));
        }
    }
    return clips;
}

AudioClipRef AudioClip::FromWav(std::string name, std::string_view bytes, std::string& error) {
    auto wav = ParseWav(bytes, error);
    if (!wav) {
        return nullptr;
    }
    // _resourcePath stays empty, so Reload refuses such a clip and Unload loses its samples for
    // good.
    return std::make_shared<AudioClip>(std::move(name), wav->sampleRate, wav->channels,
                                       std::move(wav->samples));
}

void AudioClip::Unload() {
    // A buffer still attached to a source cannot be deleted, and a player must not go on with freed data.
    AudioSystem::StopClipEverywhere(*this);
    ReleaseDeviceBuffer();
    _samples.clear();
    _samples.shrink_to_fit();
    _streamBytes.reset();
    _loaded = false;
}

bool AudioClip::Reload() {
    if (_resourcePath.empty()) {
        return false;
    }
    if (_streamed) {
        // A second clip is opened and its fields taken over, so references to this object stay
        // good. If that fails or the file is no longer compressed, the old state is left
        // untouched.
        auto again = OpenStream(_resourcePath);
        if (!again || !again->_streamed) {
            return false;
        }
        _sampleRate = again->_sampleRate;
        _channels = again->_channels;
        _length = again->_length;
        _streamBytes = again->_streamBytes;
        _loaded = true;
        return true;
    }
    auto wav = ReadResource(_resourcePath);
    if (!wav) {
        return false;
    }
    // Done after the read, so a failed one leaves the clip as it was. The old buffer must go, or
    // DeviceBuffer would keep returning the earlier sound.
    ReleaseDeviceBuffer();
    _sampleRate = wav->sampleRate;
    _channels = wav->channels;
    _samples = std::move(wav->samples);
    _length = LengthOf(_samples.size(), _sampleRate, _channels);
    _loaded = true;
    return true;
}

unsigned AudioClip::DeviceBuffer() {
    AudioDevice& device = AudioDevice::Shared();
    if (!device.IsOpen()) {
        return 0;
    }
    // A number from an earlier generation could name another clip's buffer on the device that is
    // open now.
    if (_buffer != 0 && _bufferGeneration == device.Generation()) {
        return _buffer;
    }
    _buffer = 0;  // from a device that is gone
    if (_streamed || (!_loaded && !Reload())) {
        return 0;
    }
    if (_samples.empty() || (_channels != 1 && _channels != 2) || _sampleRate <= 0) {
        return 0;
    }
    // 16-bit buffers are the format every OpenAL implementation takes.
    std::vector<ALshort> pcm(_samples.size());
    // Rounds to the nearest step, since the cast alone cuts towards zero: 0.5 scales to 16383.5
    // and becomes 16384, and -0.5 becomes -16384. The clamp comes first because 1.2 would scale to
    // about 39320, beyond 16 bits.
    std::transform(_samples.begin(), _samples.end(), pcm.begin(), [](float s) {
        const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
        return static_cast<ALshort>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
    });
    // Clears an error left by earlier calls, which the check below would otherwise blame on this
    // one.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error(Format("Audio: no buffer for clip '{0}'; it plays silent", _name));
        return 0;
    }
    alBufferData(buffer, _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), _sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        Log::Error(Format("Audio: the device refused the samples of clip '{0}'; it plays silent", _name));
        return 0;
    }
    _buffer = buffer;
    _bufferGeneration = device.Generation();
    // Lets Close delete this buffer and reset the clip's number before the device goes.
    device.TrackBuffer(this);
    return _buffer;
}

void AudioClip::ReleaseDeviceBuffer() {
    AudioDevice& device = AudioDevice::Shared();
    // Deletes only a buffer of the device that is open now; an older number is simply forgotten,
    // as the device it came from is gone.
    if (_buffer != 0 && device.IsOpen() && _bufferGeneration == device.Generation()) {
        ALuint buffer = _buffer;
        alDeleteBuffers(1, &buffer);
        device.UntrackBuffer(this);
    }
    _buffer = 0;
}

}  // namespace engine
