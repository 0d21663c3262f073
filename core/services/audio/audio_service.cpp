/*
 * Plays effects and music through engine players attached to the service's object, with timed
 * routines doing the later work: returning pooled players, destroying positional ones and stepping
 * fades. Run must come first, since it resolves the output channels and creates the music players
 * and the initial pool. The overloads that take a name look up the clip and pass it to the
 * overload that takes a clip, where the checks and playback are. The two option flags are shared
 * state: the sound flag is read when an effect starts, the music flag when a fade-in starts.
 */
#include "core/services/audio/audio_service.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core::Services {

using engine::AudioClipRef;
using engine::AudioPlayer;

// Lets the service run without injected settings; the static keeps the returned reference valid
// after the call.
const Settings::AudioSettings& AudioService::AudioConfig() const {
    static const Settings::AudioSettings defaults;
    return _audioSettings ? *_audioSettings : defaults;
}

void AudioService::Run() {
    auto& system = engine::AudioSystem::Current();
    const auto& settings = AudioConfig();
    _musicChannel = &system.Channel(settings.musicChannel);
    _gameChannel = &system.Channel(settings.gameChannel);
    _uiChannel = &system.Channel(settings.uiChannel);

    // The lists and members hold plain pointers; the players are components of the service's
    // object, which owns them.
    _fxSource1 = &CreatePlayer();
    _fxSource2 = &CreatePlayer();
    _freePlayers.push_back(_fxSource1);
    _freePlayers.push_back(_fxSource2);
    if (_gameOptionsDataService) {
        _soundChanged = _gameOptionsDataService->OnSoundChanged().Connect(
            engine::Delegate<void(bool)>::Bind<&AudioService::OnSoundChanged>(this));
    } else {
        // In this case effects stay silent, because the sound flag starts false, until something
        // calls SetIsSoundEnabled directly. Music starts enabled.
        LogWarning("No game options service: the Sound and Music options are not followed");
    }
    _musicSource = &CreatePlayer();
    _musicSource->SetOutputChannel(_musicChannel);
    _musicSourceMain = &CreatePlayer();
    _musicSourceMain->SetOutputChannel(_musicChannel);
    // Connected after both music players exist, so the first change reported can act on both of
    // them.
    if (_gameOptionsDataService) {
        _musicChanged = _gameOptionsDataService->OnMusicChanged().Connect(
            engine::Delegate<void(bool)>::Bind<&AudioService::OnMusicChanged>(this));
    }
    Service::Run();
}

void AudioService::OnDestroy() {
    _soundChanged.Reset();
    _musicChanged.Reset();
    Service::OnDestroy();
}

void AudioService::OnSoundChanged(bool value) {
    SetIsSoundEnabled(value);
}

void AudioService::OnMusicChanged(bool value) {
    SetIsMusicEnabled(value);
}

AudioPlayer& AudioService::CreatePlayer() {
    return Object().AddComponent<AudioPlayer>();
}

engine::AudioChannel* AudioService::ChannelFor(bool isUI) const {
    return isUI ? _uiChannel : _gameChannel;
}

float AudioService::RandomPitch() {
    const auto& settings = AudioConfig();
    // The distribution needs the low bound to be no greater than the high one. With 0.95 and 1.05
    // it gives pitches from 0.95 up to, but normally not including, 1.05.
    std::uniform_real_distribution<float> pitch(settings.lowPitchRange, settings.highPitchRange);
    return pitch(_random);
}

// Empty entries are skipped and the first match wins, so a later clip with the same name is not
// reached. The null result makes the callers that look up by name do nothing.
AudioClipRef AudioService::Find(const std::vector<AudioClipRef>& clips, const std::string& name) const {
    for (const auto& clip : clips) {
        if (clip && clip->Name() == name) {
            return clip;
        }
    }
    return nullptr;
}

void AudioService::SetIsMusicEnabled(bool enabled) {
    _isMusicEnabled = enabled;
    for (AudioPlayer* player : {_musicSourceMain, _musicSource}) {
        // Both pointers are null until Run, so an early call just records the flag, which FadeIn
        // reads later.
        if (player == nullptr) {
            continue;
        }
        if (!enabled) {
            player->Pause();
        } else if (player->IsPlaying()) {
            player->UnPause();
        } else {
            // This also starts a track requested while music was off: FadeIn gave the player its
            // clip then but did not play it.
            player->Play();  // without a clip it stays silent
        }
    }
}

void AudioService::PlaySound(const std::string& soundName, bool isUI, bool randomPitch) {
    if (AudioClipRef clip = Find(_soundClips, soundName)) {
        PlaySound(clip, isUI, randomPitch);
    }
}

void AudioService::PlaySound(const AudioClipRef& audioClip, bool isUI, bool randomPitch) {
    // The option is checked only at the start, so turning sound off leaves effects already playing
    // to finish.
    if (!audioClip || !_isSoundEnabled) {
        return;
    }
    AudioPlayer* player = nullptr;
    if (_freePlayers.empty()) {
        player = &CreatePlayer();
    } else {
        player = _freePlayers.front();
        // Players leave from the front and come back at the end, so the one that has been free
        // longest is reused first.
        _freePlayers.erase(_freePlayers.begin());
    }
    _busyPlayers.push_back(player);

    player->SetVolume(1.0f);
    player->SetClip(audioClip);
    player->SetOutputChannel(ChannelFor(isUI));
    // A pooled player keeps the pitch of its last effect; an effect without random pitch plays at the
    // clip's own.
    player->SetPitch(randomPitch ? RandomPitch() : 1.0f);
    StartRoutine(ReleaseAfter(player, audioClip->Length()));
    player->Play();
}

engine::Routine AudioService::ReleaseAfter(AudioPlayer* player, float seconds) {
    co_await engine::Seconds(seconds);
    // There is no suspension between the two list changes, so other code on the loop does not see
    // the player in both lists.
    _freePlayers.push_back(player);
    auto busy = std::find(_busyPlayers.begin(), _busyPlayers.end(), player);
    if (busy != _busyPlayers.end()) {
        _busyPlayers.erase(busy);
    }
}

void AudioService::PlaySound(engine::SceneObject* target, const std::string& soundName, bool isUI,
                             bool randomPitch) {
    if (AudioClipRef clip = Find(_soundClips, soundName)) {
        PlaySound(target, clip, isUI, randomPitch);
    }
}

void AudioService::PlaySound(engine::SceneObject* target, const AudioClipRef& audioClip, bool isUI,
                             bool randomPitch) {
    if (!audioClip || !_isSoundEnabled || target == nullptr || target->IsDestroyed()) {
        return;
    }
    auto& object = engine::SceneObject::Create(audioClip->Name() + " (positional sound)");
    // Position and rotation are copied once: the sound stays where the target was, and goes on
    // even if the target moves or is destroyed.
    object.GetTransform().SetPosition(target->GetTransform().Position());
    object.GetTransform().SetRotation(target->GetTransform().Rotation());
    auto& player = object.AddComponent<AudioPlayer>();
    player.SetLoop(false);
    player.SetVolume(1.0f);
    player.SetClip(audioClip);
    player.SetSpatialBlend(1.0f);
    player.SetMinDistance(POSITIONAL_MIN_DISTANCE);
    player.SetMaxDistance(POSITIONAL_MAX_DISTANCE);
    player.SetOutputChannel(ChannelFor(isUI));
    player.SetRolloff(engine::RolloffCurve::Linear);
    // No reset to 1 is needed as in the pooled version, because this player is new and carries no
    // earlier pitch.
    if (randomPitch) {
        player.SetPitch(RandomPitch());
    }
    StartRoutine(DisposeAfter(&object, audioClip->Length()));
    player.Play();
}

engine::Routine AudioService::DisposeAfter(engine::Weak<engine::SceneObject> object, float seconds) {
    co_await engine::Seconds(seconds);
    // The object may have been destroyed during the wait, for instance with its scene. The weak
    // reference then tests false, where a plain pointer would dangle.
    if (object) {
        engine::SceneObject::Destroy(object.Get());
    }
}

void AudioService::PlayMusic(const std::string& musicName, bool loop, bool isMain, float volume) {
    if (AudioClipRef clip = Find(_musicClips, musicName)) {
        PlayMusic(clip, loop, isMain, volume);
    }
}

void AudioService::PlayMusic(const AudioClipRef& clip, bool loop, bool isMain, float volume) {
    AudioPlayer* player = isMain ? _musicSourceMain : _musicSource;
    // The player is null if music is requested before Run; the request is then dropped, not
    // queued.
    if (!clip || player == nullptr) {
        return;
    }
    StartRoutine(FadeIn(player, clip, loop, volume));
}

// The clip is taken by value because the routine outlives the call that started it; a reference
// parameter could dangle after the first suspension.
engine::Routine AudioService::FadeIn(AudioPlayer* player, AudioClipRef clip, bool loop, float volume) {
    player->Stop();
    player->SetClip(std::move(clip));
    player->SetLoop(loop);
    player->SetVolume(0.0f);
    // With music off the fade still runs silently, so the player has its clip, loop setting and
    // volume ready when SetIsMusicEnabled later plays it.
    if (_isMusicEnabled) {
        player->Play();
    }
    // 32-bit steps, as the volume is: with a target of 1 the last step set is 0.9000001.
    for (float v = 0.0f; v <= volume; v += FADE_STEP) {
        // The volume stops at the last step not above the target. For a target of 0.25 the frames
        // get 0, 0.1 and 0.2; the next step, 0.3, ends the loop.
        player->SetVolume(v);
        co_await engine::NextFrame();
    }
}

void AudioService::StopMusic(bool isMain) {
    if (AudioPlayer* player = isMain ? _musicSourceMain : _musicSource) {
        StartRoutine(FadeOut(player));
    }
}

engine::Routine AudioService::FadeOut(AudioPlayer* player) {
    // Starts from the current volume, so a half-finished fade-in does not jump to full first. From
    // 0.25 the frames get 0.25, 0.15 and 0.05, then the player stops; from 0 it stops without
    // waiting a frame.
    for (float x = player->Volume(); x > 0.0f; x -= FADE_STEP) {
        player->SetVolume(x);
        co_await engine::NextFrame();
    }
    // The volume keeps its last small value after stopping, which is harmless to the next track
    // because FadeIn sets it to 0 before playing.
    player->Stop();
}

}  // namespace Vant::Games::Core::Services
