#pragma once

#include <string>
#include <vector>

#include "core/i_service.h"
#include "engine/audio/audio_clip.h"

namespace engine {
class SceneObject;
}

namespace Vant::Games::Core::Services {

class IAudioService : public virtual IService {
  public:
    // While false, every PlaySound does nothing.
    virtual bool IsSoundEnabled() const = 0;
    virtual void SetIsSoundEnabled(bool enabled) = 0;
    // Setting it pauses or resumes both music players.
    virtual bool IsMusicEnabled() const = 0;
    virtual void SetIsMusicEnabled(bool enabled) = 0;
    // The preloaded clips; lookups by name search these lists.
    virtual std::vector<engine::AudioClipRef>& SoundClips() = 0;
    virtual std::vector<engine::AudioClipRef>& MusicClips() = 0;

    virtual void PlaySound(const std::string& soundName, bool isUI, bool randomPitch) = 0;
    virtual void PlaySound(const engine::AudioClipRef& audioClip, bool isUI, bool randomPitch) = 0;
    // Positional: the sound is placed at `target`.
    virtual void PlaySound(engine::SceneObject* target, const std::string& soundName, bool isUI,
                           bool randomPitch) = 0;
    virtual void PlaySound(engine::SceneObject* target, const engine::AudioClipRef& audioClip, bool isUI,
                           bool randomPitch) = 0;
    virtual void PlayMusic(const std::string& musicName, bool loop, bool isMain, float volume) = 0;
    virtual void PlayMusic(const engine::AudioClipRef& clip, bool loop, bool isMain, float volume) = 0;
    virtual void StopMusic(bool isMain) = 0;
};

}  // namespace Vant::Games::Core::Services
