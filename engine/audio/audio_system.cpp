#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

std::vector<AudioSystem*>& Systems() {
    static std::vector<AudioSystem*> systems;
    return systems;
}

template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

AudioSystem::AudioSystem(Runtime& runtime) : _runtime(runtime) {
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
    for (AudioSource* source : std::vector<AudioSource*>(_sources)) {
        source->_system = nullptr;
        source->ReleaseDeviceSource();
    }
    _sources.clear();
    AudioDevice::Shared().Release();
}

AudioSystem& AudioSystem::Of(Runtime& runtime) {
    return runtime.Extension<AudioSystem>();
}

AudioSystem& AudioSystem::Current() {
    return Of(Runtime::Current());
}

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

AudioListener* AudioSystem::ActiveListener() const {
    for (AudioListener* listener : _listeners) {
        if (listener->IsActiveAndEnabled()) {
            return listener;
        }
    }
    return nullptr;
}

Vector3 AudioSystem::ListenerPosition() const {
    AudioListener* listener = ActiveListener();
    return listener ? listener->GetTransform().Position() : Vector3::Zero();
}

float AudioSystem::ListenerRotation() const {
    AudioListener* listener = ActiveListener();
    return listener ? listener->GetTransform().Rotation() : 0.0f;
}

double AudioSystem::Now() const {
    return _runtime.GetClock().GameTime();
}

void AudioSystem::Update() {
    const float dt = _runtime.GetClock().DeltaTime();
    for (AudioSource* source : _sources) {
        source->Refresh(dt);
    }
}

void AudioSystem::OnBackgroundChanged(bool background) {
    if (background) {
        for (AudioSource* source : _sources) {
            if (source->IsPlaying() && !source->IsPaused()) {
                source->SetHeldByBackground(true);
                _pausedByBackground.push_back(source);
            }
        }
        return;
    }
    for (AudioSource* source : _pausedByBackground) {
        source->SetHeldByBackground(false);
    }
    _pausedByBackground.clear();
}

void AudioSystem::Register(AudioSource* source) {
    _sources.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    EraseOne(_sources, source);
    EraseOne(_pausedByBackground, source);
}

void AudioSystem::Register(AudioListener* listener) {
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
    }
}

void AudioSystem::Unregister(AudioListener* listener) {
    EraseOne(_listeners, listener);
}

void AudioSystem::StopClipEverywhere(const AudioClip& clip) {
    for (AudioSystem* system : Systems()) {
        for (AudioSource* source : system->_sources) {
            if (source->Clip().get() == &clip) {
                source->DetachClipData();
            }
        }
    }
}

void AudioChannel::SetVolume(float volume) {
    _volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
}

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

AudioListener::~AudioListener() {
    if (_registered && Runtime::HasCurrent()) {
        AudioSystem::Current().Unregister(this);
    }
}

void AudioListener::OnEnable() {
    AudioSystem::Current().Register(this);
    _registered = true;
}

void AudioListener::OnDisable() {
    if (_registered) {
        AudioSystem::Current().Unregister(this);
        _registered = false;
    }
}

}  // namespace engine
