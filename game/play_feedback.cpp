/*
 * Spawns effect objects from named templates, places and scales them, and starts the sounds,
 * vibration and tweens that go with them. ShowMiss looks after its marker to the end, growing,
 * fading and destroying it; the find and finish effects are only placed and scaled here. ShowFind
 * alone changes the object's state while playing an effect: the last cat sound, through
 * PickCatSound.
 */
#include "game/play_feedback.h"

#include <random>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "game/game_constants.h"
#include "game/level_config.h"
#include "game/level_item.h"
#include "game/screen_utils.h"

using engine::Format;
using engine::Log;

namespace {
std::mt19937& Random() {
    static std::mt19937 engineState(std::random_device{}());
    return engineState;
}

engine::SceneObject* Instantiate(const std::string& name) {
    return engine::Runtime::Current().GetTemplates().Instantiate(name);
}
}  // namespace

PlayFeedback::PlayFeedback(Vant::Games::Core::Services::IAudioService& audio,
                           Vant::Games::Core::Services::IVibrationService& vibration)
    : _audio(audio), _vibration(vibration) {}

engine::Camera* PlayFeedback::Camera() const {
    return _camera ? _camera.Get() : engine::Camera::Main();
}

void PlayFeedback::ShowMiss(const Templates& templates, engine::Vector3 at, const LevelConfig* level) const {
    if (templates.cross.empty()) {
        return;
    }
    engine::SceneObject* marker = Instantiate(templates.cross);
    if (marker == nullptr) {
        Log::Error(Format("GameController: no miss marker template '{0}'", templates.cross));
        return;
    }
    auto& t = marker->GetTransform();
    t.SetPosition(at);
    t.SetRotation(0);
    engine::Camera* camera = Camera();
    // Without a camera the view is taken as the picture's height, and half of that in width; with
    // no level, or a height of zero or less, it is 0.5 by 1.
    float imageHeight = level != nullptr && level->imageSize.y > 0 ? level->imageSize.y : 1.0f;
    // The same size on screen at every zoom: a share of the view's width, whatever the template's sprite.
    const engine::Vector2 view = camera != nullptr ? ScreenUtils::ScreenSizeInUnits(camera)
                                                   : engine::Vector2{imageHeight * 0.5f, imageHeight};
    auto* sprite = marker->GetComponent<engine::SpriteRenderer>();
    const float spriteWidth =
        sprite != nullptr && sprite->GetSprite() != nullptr ? sprite->GetSprite()->WorldSize().x : 1.0f;
    // In a view 10.8 units wide the cross is 1.47 wide, so a sprite of 2.94 gets a scale of 0.5. A
    // sprite of zero width keeps scale 1, which avoids the division.
    const float wanted = view.x * CROSS_SCREEN_SHARE;  // world units
    engine::Vector3 target{1, 1, 1};
    if (spriteWidth > 0) {
        target = engine::Vector3{1, 1, 1} * (wanted / spriteWidth);
    }
    t.SetLocalScale({0, 0, 0});
    _audio.PlaySound(MISS_SOUND, false, true);
    // Growth ends at 0.16 s, before the fade starts at 0.33 s; the marker goes at 0.99 s.
    engine::Tween::Scale(t, target, CROSS_GROW_TIME);
    if (sprite != nullptr) {
        // Checked on completion, as the marker may have been destroyed by then.
        engine::Weak<engine::SceneObject> alive(marker);
        engine::Tween::To(
            sprite, [sprite] { return sprite->GetColor().a; },
            [sprite](float a) { sprite->SetColor(sprite->GetColor().WithAlpha(a)); }, 0.0f, CROSS_FADE_TIME)
            .SetDelay(CROSS_FADE_DELAY)
            .OnComplete(engine::Delegate<void()>::FromClosure([alive] {
                if (alive) {
                    engine::SceneObject::Destroy(alive.Get());
                }
            }));
    } else {
        // Nothing to fade, so the marker stays for the same 0.99 s and is then destroyed.
        engine::Tween::DelayedCall(
            CROSS_FADE_DELAY + CROSS_FADE_TIME,
            engine::Delegate<void()>::FromClosure([marker] { engine::SceneObject::Destroy(marker); }),
            marker);
    }
}

void PlayFeedback::ShowFind(const Templates& templates, const LevelItem& item) {
    engine::Camera* camera = Camera();
    // A missing camera or template skips only the burst; the sound and vibration still follow.
    if (!templates.found.empty() && camera != nullptr) {
        if (engine::SceneObject* effect = Instantiate(templates.found)) {
            engine::Vector3 at = item.GetTransform().Position();
            effect->GetTransform().SetPosition({at.x, at.y, at.z});
            float s = camera->OrthographicSize() * FOUND_EFFECT_SCALE;
            effect->GetTransform().SetLocalScale({s, s, s});
        }
    }
    _audio.PlaySound(Format("{0}{1}", SoundsConstants::CatSoundPrefix, PickCatSound()), false, true);
    _vibration.VibrateHeavy();
}

void PlayFeedback::ShowFinish(const Templates& templates) const {
    engine::Camera* camera = Camera();
    if (templates.finish.empty() || camera == nullptr) {
        return;
    }
    engine::SceneObject* effect = Instantiate(templates.finish);
    if (effect == nullptr) {
        Log::Error(Format("GameController: no completion effect template '{0}'", templates.finish));
        return;
    }
    engine::Vector3 c = camera->GetTransform().Position();
    // Only x and y come from the camera: its z would put the effect at the camera's own depth.
    effect->GetTransform().SetPosition({c.x, c.y, FINISH_EFFECT_Z});
    effect->GetTransform().SetRotation(0);
    float s = camera->OrthographicSize() * FINISH_EFFECT_SCALE;
    effect->GetTransform().SetLocalScale({s, s, s});
}

// Draws from 1 to CAT_SOUNDS until the number differs from the last, so a 3 after a 3 is drawn
// again. The initial -1 is out of range, so the first draw stands. CAT_SOUNDS must be at least 2:
// with 1, the second call would never end.
int PlayFeedback::PickCatSound() {
    std::uniform_int_distribution<int> pick(1, CAT_SOUNDS);
    int r = pick(Random());
    while (r == _lastCatSound) {
        r = pick(Random());
    }
    _lastCatSound = r;
    return r;
}
