/*
 * Runs the sound of one runtime: it owns the mixer channels, keeps plain pointers to players and
 * listeners, and refreshes each player once per update. Players register when constructed and
 * listeners when enabled; both must unregister before they die, or the lists would dangle. When
 * the system goes first, its destructor cuts their links back to it instead. Channel gains and the
 * first active listener's place are read by the players as they work out what is heard. A list
 * shared by all systems lets a clip be stopped in every runtime.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/sound_listener.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// The constructor adds each system and the destructor removes it, so StopClipEverywhere, which is
// static, meets only live ones.
std::vector<AudioSystem*>& Systems() {
    static std::vector<AudioSystem*> systems;
    return systems;
}

// Removes the first match and does nothing when there is none. The order of the rest is kept,
// which matters for listeners, where the first active one wins.
template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

AudioSystem::AudioSystem(Runtime& runtime) : _runtime(runtime) {
    // The master must go in before anything else: Master() and the empty name both take the front
    // of the list.
    _channels.push_back(std::make_unique<AudioChannel>(MASTER, nullptr));
    _deviceOpen = AudioDevice::Shared().Acquire();
    runtime.Loop().Stage(FrameStage::LateTick).Subscribe(Delegate<void()>::Bind<&AudioSystem::Update>(this));
    runtime.Loop().BackgroundChanged().Subscribe(
        Delegate<void(bool)>::Bind<&AudioSystem::OnBackgroundChanged>(this));
    Systems().push_back(this);
}

AudioSystem::~AudioSystem() {
    _runtime.Loop()
        .Stage(FrameStage::LateTick)
        .Unsubscribe(Delegate<void()>::Bind<&AudioSystem::Update>(this));
    _runtime.Loop().BackgroundChanged().Unsubscribe(
        Delegate<void(bool)>::Bind<&AudioSystem::OnBackgroundChanged>(this));
    EraseOne(Systems(), this);
    // The runtime frees its objects first; a player that is still here must not reach back later.
    for (AudioPlayer* player : std::vector<AudioPlayer*>(_players)) {
        player->_system = nullptr;
        player->ReleaseDeviceSource();
    }
    _players.clear();
    // With a null _system, a listener that outlives this system skips unregistering when it is
    // disabled or destroyed.
    for (SoundListener* listener : _listeners) {
        listener->_system = nullptr;
    }
    // Comes after the players' sources are deleted, since AL calls need a live context.
    AudioDevice::Shared().Release();
}

AudioSystem& AudioSystem::Of(Runtime& runtime) {
    return runtime.Extension<AudioSystem>();
}

AudioSystem& AudioSystem::Current() {
    return Of(Runtime::Current());
}

// "Master" needs no case of its own, because the first channel carries that name and the loop
// finds it.
AudioChannel* AudioSystem::FindChannel(std::string_view name) const {
    if (name.empty()) {
        return _channels.front().get();
    }
    for (const auto& channel : _channels) {
        if (channel->Name() == name) {
            return channel.get();
        }
    }
    return nullptr;
}

AudioChannel& AudioSystem::Channel(std::string_view name) {
    if (AudioChannel* found = FindChannel(name)) {
        return *found;
    }
    // Each channel is allocated on its own, so the pointers that players hold stay valid when the
    // vector grows.
    _channels.push_back(std::make_unique<AudioChannel>(std::string(name), &Master()));
    return *_channels.back();
}

std::vector<std::string> AudioSystem::ChannelNames() const {
    std::vector<std::string> names;
    for (const auto& channel : _channels) {
        names.push_back(channel->Name());
    }
    return names;
}

// Order is that of registration. Disabling a listener unregisters it, so one that is enabled again
// goes to the back of the queue.
SoundListener* AudioSystem::ActiveListener() const {
    for (SoundListener* listener : _listeners) {
        if (listener->IsActiveAndEnabled()) {
            return listener;
        }
    }
    return nullptr;
}

Vector3 AudioSystem::ListenerPosition() const {
    SoundListener* listener = ActiveListener();
    return listener ? listener->GetTransform().Position() : Vector3::Zero();
}

float AudioSystem::ListenerRotation() const {
    SoundListener* listener = ActiveListener();
    return listener ? listener->GetTransform().Rotation() : 0.0f;
}

double AudioSystem::Now() const {
    return _runtime.GetClock().GameTime();
}

void AudioSystem::Update() {
    const float dt = _runtime.GetClock().DeltaTime();
    for (AudioPlayer* player : _players) {
        player->Refresh(dt);
    }
}

void AudioSystem::OnBackgroundChanged(bool background) {
    if (background) {
        for (AudioPlayer* player : _players) {
            // Players already paused are left out, so returning to the foreground does not start
            // them.
            if (player->IsPlaying() && !player->IsPaused()) {
                player->SetHeldByBackground(true);
                _pausedByBackground.push_back(player);
            }
        }
        return;
    }
    for (AudioPlayer* player : _pausedByBackground) {
        player->SetHeldByBackground(false);
    }
    _pausedByBackground.clear();
}

void AudioSystem::Register(AudioPlayer* player) {
    _players.push_back(player);
}

// Both lists must forget the player: one destroyed in the background would otherwise be resumed
// through a dead pointer.
void AudioSystem::Unregister(AudioPlayer* player) {
    EraseOne(_players, player);
    EraseOne(_pausedByBackground, player);
}

void AudioSystem::Register(SoundListener* listener) {
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
    }
}

void AudioSystem::Unregister(SoundListener* listener) {
    EraseOne(_listeners, listener);
}

// Matches by the clip's address, not its name. Detaching matters as well as stopping, because
// OpenAL will not delete a buffer that a source still uses.
void AudioSystem::StopClipEverywhere(const AudioClip& clip) {
    for (AudioSystem* system : Systems()) {
        for (AudioPlayer* player : system->_players) {
            if (player->Clip().get() == &clip) {
                player->DetachClipData();
            }
        }
    }
}

void AudioChannel::SetVolume(float volume) {
    _volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
}

// Multiplies volumes up the chain of parents: 0.5 under a master at 0.8 gives 0.4. A mute anywhere
// on the way silences the channel.
float AudioChannel::EffectiveGain() const {
    float gain = 1.0f;
    for (const AudioChannel* c = this; c != nullptr; c = c->_parent) {
        if (c->_muted) {
            return 0.0f;
        }
        gain *= c->_volume;
    }
    return gain;
}

SoundListener::~SoundListener() {
    if (_system) {
        _system->Unregister(this);
    }
}

void SoundListener::OnEnable() {
    _system = &AudioSystem::Current();
    _system->Register(this);
}

void SoundListener::OnDisable() {
    if (_system) {
        _system->Unregister(this);
        // Cleared so that the destructor does not unregister a second time.
        _system = nullptr;
    }
}

}  // namespace engine
