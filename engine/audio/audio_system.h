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
class SoundListener;
class AudioPlayer;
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
    const std::vector<AudioPlayer*>& Players() const { return _players; }
    double Now() const;  // game clock, seconds

    // Stops every player of every runtime that holds the clip and lets go of its device buffer.
    static void StopClipEverywhere(const AudioClip& clip);

  private:
    friend class AudioPlayer;
    friend class SoundListener;
    void Register(AudioPlayer* player);
    void Unregister(AudioPlayer* player);
    void Register(SoundListener* listener);
    void Unregister(SoundListener* listener);
    void OnBackgroundChanged(bool background);
    SoundListener* ActiveListener() const;

    Runtime& _runtime;
    bool _deviceOpen = false;
    std::vector<std::unique_ptr<AudioChannel>> _channels;  // the master first
    std::vector<AudioPlayer*> _players;
    std::vector<SoundListener*> _listeners;
    std::vector<AudioPlayer*> _pausedByBackground;
};

}  // namespace engine
