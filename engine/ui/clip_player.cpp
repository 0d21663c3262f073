/*
 * Keeps a list of clips and plays one at a time by name. Play sets the name, time and flag; Tick
 * then looks the clip up again, moves the time and hands it to Sample, which writes to the object.
 * Because the name is held and not a pointer, clips can be added or replaced during play.
 */
#include "engine/ui/clip_player.h"

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/opacity_group.h"

namespace engine {

const AnimationClip* ClipPlayer::Find(const std::string& name) const {
    for (const auto& c : _clips) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

void ClipPlayer::AddClip(AnimationClip clip) {
    // Written as a negation so that a NaN length is caught too.
    if (!(clip.length >= 0)) {
        Log::Warning(Format("ClipPlayer: clip '{0}' has a negative length; using 0", clip.name));
        clip.length = 0;
    }
    for (auto& c : _clips) {
        if (c.name == clip.name) {
            // If this clip is playing, the next Tick goes on with the new curves at the time
            // already reached.
            c = std::move(clip);
            return;
        }
    }
    _clips.push_back(std::move(clip));
}

void ClipPlayer::RemoveClip(const std::string& name) {
    for (auto it = _clips.begin(); it != _clips.end(); ++it) {
        if (it->name == name) {
            if (_current == name) {
                Stop();
            }
            _clips.erase(it);
            return;
        }
    }
}

bool ClipPlayer::Play(const std::string& name) {
    const AnimationClip* clip = Find(name);
    if (clip == nullptr) {
        Log::Error(Format("ClipPlayer on '{0}': no clip named '{1}'", Object().Name(), name));
        return false;
    }
    _current = name;
    _time = 0;
    _playing = true;
    Sample(*clip, 0);
    return true;
}

void ClipPlayer::Stop() {
    // Time, name and the values last applied stay as they are. Play starts from 0 again, so this
    // is not a pause.
    _playing = false;
}

void ClipPlayer::Sample(const AnimationClip& clip, float time) {
    if (clip.opacity) {
        if (auto* group = GetComponent<OpacityGroup>()) {
            group->SetOpacity(clip.opacity->Evaluate(time));
        }
    }
    if (clip.scale) {
        float s = clip.scale->Evaluate(time);
        GetTransform().SetLocalScale({s, s, s});
    }
}

void ClipPlayer::Tick() {
    if (!_playing) {
        return;
    }
    const AnimationClip* clip = Find(_current);
    if (clip == nullptr) {
        _playing = false;
        return;
    }
    _time += Runtime::Current().GetClock().DeltaTime();
    if (_time >= clip->length) {
        // The remainder carries the overshoot into the next round: length 1 and time 1.05 continue
        // at 0.05. A length of 0 must not get here, as fmod by 0 gives NaN.
        if (clip->loop && clip->length > 0) {
            _time = std::fmod(_time, clip->length);
        } else {
            // Clamping makes the last sample fall exactly on the clip's end, however long the
            // frame was.
            _time = clip->length;
            _playing = false;
        }
    }
    Sample(*clip, _time);
}

}  // namespace engine
