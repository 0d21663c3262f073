#pragma once
// A loaded sound: a name, its length and its samples (mono or interleaved stereo float PCM).

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
        : _name(std::move(name)),
          _sampleRate(sampleRate),
          _channels(channels),
          _samples(std::move(samples)) {}

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    const std::vector<float>& Samples() const { return _samples; }
    // Seconds.
    float Length() const {
        return _sampleRate > 0 && _channels > 0
                   ? static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate * _channels)
                   : 0.0f;
    }

  private:
    std::string _name;
    int _sampleRate;
    int _channels;
    std::vector<float> _samples;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace engine
