#pragma once
// IAudioService on the engine's players.
//
// Effects play on a pool of players on the service's own object: it starts with two, takes the first free
// one for each effect, grows by one whenever every player is busy, and never shrinks; a player returns to
// the pool after its clip's nominal length (whatever the pitch). Positional effects play on a throw-away
// object placed where the target is, destroyed after the clip's length. Music plays on two players (main
// and secondary) with a fade-in of 0.1 volume per frame, and StopMusic fades out by 0.1 per frame; fades
// are never cancelled, so a second fade on a player runs alongside the first.
//
// The Sound option gates effects (off until the options are first applied); the Music option pauses and
// resumes both music players. Clips are found by name in SoundClips / MusicClips, which the scenes' sounds
// loaders fill.

#include <random>
#include <string>
#include <vector>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/audio/audio_settings.h"
#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/i_game_options_data_service.h"
#include "engine/audio/audio_player.h"
#include "engine/base/event.h"
#include "engine/loop/routine.h"
#include "engine/scene/weak.h"

namespace engine {
class AudioChannel;
}

namespace Vant::Games::Core::Services {

class AudioService : public Service, public IAudioService {
  public:
    VANT_INJECTION_ALIAS(IAudioService);
    VANT_INJECT(AudioService, Service, &AudioService::_audioSettings, &AudioService::_gameOptionsDataService);

    // Positional effects.
    static constexpr float POSITIONAL_MIN_DISTANCE = 5.0f;    // world units
    static constexpr float POSITIONAL_MAX_DISTANCE = 300.0f;  // world units
    static constexpr float FADE_STEP = 0.1f;                  // volume per frame

    bool IsSoundEnabled() const override { return _isSoundEnabled; }
    void SetIsSoundEnabled(bool enabled) override { _isSoundEnabled = enabled; }
    bool IsMusicEnabled() const override { return _isMusicEnabled; }
    void SetIsMusicEnabled(bool enabled) override;
    std::vector<engine::AudioClipRef>& SoundClips() override { return _soundClips; }
    std::vector<engine::AudioClipRef>& MusicClips() override { return _musicClips; }

    void PlaySound(const std::string& soundName, bool isUI, bool randomPitch) override;
    void PlaySound(const engine::AudioClipRef& audioClip, bool isUI, bool randomPitch) override;
    void PlaySound(engine::SceneObject* target, const std::string& soundName, bool isUI,
                   bool randomPitch) override;
    void PlaySound(engine::SceneObject* target, const engine::AudioClipRef& audioClip, bool isUI,
                   bool randomPitch) override;
    void PlayMusic(const std::string& musicName, bool loop, bool isMain, float volume) override;
    void PlayMusic(const engine::AudioClipRef& clip, bool loop, bool isMain, float volume) override;
    void StopMusic(bool isMain) override;

    // Makes the effect and music players and follows the Sound and Music options.
    void Run() override;

    // The pools and players, for tests and tools.
    const std::vector<engine::AudioPlayer*>& FreePlayers() const { return _freePlayers; }
    const std::vector<engine::AudioPlayer*>& BusyPlayers() const { return _busyPlayers; }
    engine::AudioPlayer* FxSource1() const { return _fxSource1; }
    engine::AudioPlayer* FxSource2() const { return _fxSource2; }
    engine::AudioPlayer* MusicSourceMain() const { return _musicSourceMain; }
    engine::AudioPlayer* MusicSource() const { return _musicSource; }

  protected:
    void OnDestroy() override;

  private:
    engine::AudioPlayer& CreatePlayer();
    engine::AudioChannel* ChannelFor(bool isUI) const;
    float RandomPitch();
    const Settings::AudioSettings& AudioConfig() const;
    engine::AudioClipRef Find(const std::vector<engine::AudioClipRef>& clips, const std::string& name) const;
    void OnSoundChanged(bool value);
    void OnMusicChanged(bool value);

    engine::Routine ReleaseAfter(engine::AudioPlayer* player, float seconds);
    engine::Routine DisposeAfter(engine::Weak<engine::SceneObject> object, float seconds);
    engine::Routine FadeIn(engine::AudioPlayer* player, engine::AudioClipRef clip, bool loop, float volume);
    engine::Routine FadeOut(engine::AudioPlayer* player);

    const Settings::AudioSettings* _audioSettings = nullptr;
    IGameOptionsDataService* _gameOptionsDataService = nullptr;
    // The options' events; each ends itself and leaves a service that died first alone.
    engine::Subscription _soundChanged;
    engine::Subscription _musicChanged;

    std::vector<engine::AudioPlayer*> _freePlayers;
    std::vector<engine::AudioPlayer*> _busyPlayers;
    engine::AudioPlayer* _fxSource1 = nullptr;
    engine::AudioPlayer* _fxSource2 = nullptr;
    engine::AudioPlayer* _musicSourceMain = nullptr;
    engine::AudioPlayer* _musicSource = nullptr;
    bool _isMusicEnabled = true;
    bool _isSoundEnabled = false;
    std::vector<engine::AudioClipRef> _soundClips;
    std::vector<engine::AudioClipRef> _musicClips;
    engine::AudioChannel* _musicChannel = nullptr;
    engine::AudioChannel* _gameChannel = nullptr;
    engine::AudioChannel* _uiChannel = nullptr;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace Vant::Games::Core::Services
