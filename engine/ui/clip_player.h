#pragma once
// Plays named clips on its object: each frame it samples the clip's curves at the time played so far (game
// clock) and applies them, opacity to the object's opacity group and scale to its transform. A clip that
// does not loop ends after its length with its last values applied.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/animation_clip.h"

namespace engine {

class ClipPlayer : public Component {
  public:
    // Replaces a clip of the same name.
    void AddClip(AnimationClip clip);
    bool HasClip(const std::string& name) const { return Find(name) != nullptr; }
    const AnimationClip* GetClip(const std::string& name) const { return Find(name); }
    void RemoveClip(const std::string& name);
    std::size_t ClipCount() const { return _clips.size(); }

    // Starts the clip from its beginning and applies its first values at once; false (with an error line)
    // for an unknown name.
    bool Play(const std::string& name);
    void Stop();
    bool IsPlaying() const { return _playing; }
    bool IsPlaying(const std::string& name) const { return _playing && _current == name; }
    const std::string& CurrentClip() const { return _current; }
    float Time() const { return _time; }
    // Applies the clip's values at `time` seconds without playing it.
    void Sample(const AnimationClip& clip, float time);

  protected:
    void Tick() override;

  private:
    const AnimationClip* Find(const std::string& name) const;
    std::vector<AnimationClip> _clips;
    std::string _current;
    float _time = 0;
    bool _playing = false;
};

}  // namespace engine
