#pragma once
// A scene's sounds: while it exists, its clips are known to the audio service by name.
//
//   scene object.AddComponent<SoundsLoaderController>(
//       AudioClip::LoadAll({"Sounds/tap", "Sounds/tap_switcher"}), /*soundLoadOnce*/ true,
//       AudioClip::LoadAll({"Sounds/main_music"}), /*musicLoadOnce*/ false);
//
// Its creation step adds each clip that the service does not have yet; its destruction step removes its
// clips from the service and unloads them, unless the matching keep flag (SoundLoadOnce, MusicLoadOnce) is
// set. The removal goes by clip, so a clip that another loader also registered goes too.

#include <vector>

#include "core/di_behaviour.h"
#include "core/injection/inject.h"
#include "core/services/contracts/i_audio_service.h"
#include "engine/audio/audio_clip.h"

namespace Vant::Games::Core::Services {

class SoundsLoaderController : public DIBehaviour {
    VANT_INJECT(SoundsLoaderController, DIBehaviour, &SoundsLoaderController::_audioService);

  public:
    SoundsLoaderController() = default;
    SoundsLoaderController(std::vector<engine::AudioClipRef> soundClips, bool soundLoadOnce,
                           std::vector<engine::AudioClipRef> musicClips, bool musicLoadOnce)
        : SoundClips(std::move(soundClips)),
          SoundLoadOnce(soundLoadOnce),
          MusicClips(std::move(musicClips)),
          MusicLoadOnce(musicLoadOnce) {}

    std::vector<engine::AudioClipRef> SoundClips;
    bool SoundLoadOnce = false;
    std::vector<engine::AudioClipRef> MusicClips;
    bool MusicLoadOnce = false;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    IAudioService* _audioService = nullptr;
};

}  // namespace Vant::Games::Core::Services
