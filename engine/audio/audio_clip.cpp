#include "engine/audio/audio_clip.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

float LengthOf(std::size_t sampleCount, int sampleRate, int channels) {
    return sampleRate > 0 && channels > 0 ? static_cast<float>(static_cast<double>(sampleCount) /
                                                               (static_cast<double>(sampleRate) * channels))
                                          : 0.0f;
}

std::string NameOf(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (file.size() > 4 && file.substr(file.size() - 4) == ".wav") {
        file.remove_suffix(4);
    }
    return std::string(file);
}

bool EndsWithWav(std::string_view path) {
    return path.size() >= 4 && path.substr(path.size() - 4) == ".wav";
}

// Reads the resource's WAV; none with an error line naming it.
std::optional<WavData> ReadResource(std::string_view resourcePath) {
    auto& resources = Resources::Shared();
    auto file = resources.Resolve(EndsWithWav(resourcePath) ? std::string(resourcePath)
                                                            : std::string(resourcePath) + ".wav");
    if (!file) {
        Log::Error(Format("Audio: no clip '{0}' under '{1}'", resourcePath, resources.Root().string()));
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        Log::Error(Format("Audio: cannot read clip '{0}'", file->string()));
        return std::nullopt;
    }
    std::string error;
    auto wav = ParseWav(bytes, error);
    if (!wav) {
        Log::Error(Format("Audio: clip '{0}' is not a readable WAV file: {1}", file->string(), error));
    }
    return wav;
}

}  // namespace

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
    auto wav = ReadResource(resourcePath);
    if (!wav) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(NameOf(resourcePath), wav->sampleRate, wav->channels,
                                            std::move(wav->samples));
    clip->_resourcePath = std::string(resourcePath);
    clip->Preload();  // when a device is open; otherwise at the first play
    return clip;
}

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
    return std::make_shared<AudioClip>(std::move(name), wav->sampleRate, wav->channels,
                                       std::move(wav->samples));
}

void AudioClip::Unload() {
    // A buffer still attached to a source cannot be deleted, and a player must not go on with freed data.
    AudioSystem::StopClipEverywhere(*this);
    ReleaseDeviceBuffer();
    _samples.clear();
    _samples.shrink_to_fit();
    _loaded = false;
}

bool AudioClip::Reload() {
    if (_resourcePath.empty()) {
        return false;
    }
    auto wav = ReadResource(_resourcePath);
    if (!wav) {
        return false;
    }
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
    if (_buffer != 0 && _bufferGeneration == device.Generation()) {
        return _buffer;
    }
    _buffer = 0;  // from a device that is gone
    if (!_loaded && !Reload()) {
        return 0;
    }
    if (_samples.empty() || (_channels != 1 && _channels != 2) || _sampleRate <= 0) {
        return 0;
    }
    // 16-bit buffers are the format every OpenAL implementation takes.
    std::vector<ALshort> pcm(_samples.size());
    std::transform(_samples.begin(), _samples.end(), pcm.begin(), [](float s) {
        const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
        return static_cast<ALshort>(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
    });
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
    device.TrackBuffer(this);
    return _buffer;
}

void AudioClip::ReleaseDeviceBuffer() {
    AudioDevice& device = AudioDevice::Shared();
    if (_buffer != 0 && device.IsOpen() && _bufferGeneration == device.Generation()) {
        ALuint buffer = _buffer;
        alDeleteBuffers(1, &buffer);
        device.UntrackBuffer(this);
    }
    _buffer = 0;
}

}  // namespace engine
