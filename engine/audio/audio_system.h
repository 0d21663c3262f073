#pragma once
// The audio of one runtime: its mixer channels, its players and listeners. Made on first use (the first
// player), it holds the process's output device while it lives and updates after the LateTick stage:
// each player's gain (its volume, its channel's gain and, for positional sound, the linear roll-off)
// and direction, and, when there is no device, the playback clocks of silent players.
//
// While the app is in the background the players that were playing are paused, and they go on when it
// returns.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_channel.h"
#include "engine/base/math.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class Runtime;

class AudioSystem {
  public:
    static constexpr const char* MASTER = "Master";

    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Of(Runtime& runtime);
    static AudioSystem& Current();

    // No output device: everything keeps its state and timing, nothing is heard.
    bool IsSilent() const { return !_deviceOpen; }

    AudioChannel& Master() { return *_channels.front(); }
    // The channel of that name, made under the master when there is none yet; "" and "Master" are the
    // master itself.
    AudioChannel& Channel(std::string_view name);
    AudioChannel* FindChannel(std::string_view name) const;
    std::vector<std::string> ChannelNames() const;

    // The listener's world position and rotation this frame (the origin without a listener).
    Vector3 ListenerPosition() const;
    float ListenerRotation() const;

    void Update();
    const std::vector<AudioSource*>& Sources() const { return _sources; }
    double Now() const;  // game clock, seconds

    // Stops every player of every runtime that holds the clip and lets go of its device buffer.
    static void StopClipEverywhere(const AudioClip& clip);

  private:
    friend class AudioSource;
    friend class AudioListener;
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);
    void OnBackgroundChanged(bool background);
    AudioListener* ActiveListener() const;

    Runtime& _runtime;
    bool _deviceOpen = false;
    std::vector<std::unique_ptr<AudioChannel>> _channels;  // the master first
    std::vector<AudioSource*> _sources;
    std::vector<AudioListener*> _listeners;
    std::vector<AudioSource*> _pausedByBackground;
    float _lastDelta = 0;
};

}  // namespace engine
