#pragma once
// An output channel of the mixer: a named group of players with its own volume, under a parent channel
// (the master). A player's loudness is its own volume times the volumes of its channel and every channel
// above it; a muted channel silences everything below it.

#include <string>

namespace engine {

class AudioChannel {
  public:
    AudioChannel(std::string name, AudioChannel* parent) : _name(std::move(name)), _parent(parent) {}
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    const std::string& Name() const { return _name; }
    AudioChannel* Parent() const { return _parent; }

    // Linear gain in [0, 1]; values outside are clamped.
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    bool Muted() const { return _muted; }
    void SetMuted(bool muted) { _muted = muted; }

    // This channel's volume times its parents'; 0 when any of them is muted.
    float EffectiveGain() const;

  private:
    std::string _name;
    AudioChannel* _parent;
    float _volume = 1.0f;
    bool _muted = false;
};

}  // namespace engine
