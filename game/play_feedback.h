#pragma once
// What the player sees and hears when play answers a tap or a completion: the miss marker, the burst, cat
// sound and vibration of a find, the completion effect. Each is sized by the camera's orthographic size so
// that it looks the same at every zoom. Nothing here changes the game's state or sends analytics.

#include <string>

#include "core/services/contracts/i_audio_service.h"
#include "core/services/contracts/i_vibration_service.h"
#include "engine/base/math.h"
#include "engine/scene/weak.h"

namespace engine {
class Camera;
}  // namespace engine

class LevelConfig;
class LevelItem;

class PlayFeedback {
  public:
    static constexpr int CAT_SOUNDS = 7;
    static constexpr float CROSS_GROW_TIME = 0.16f;  // seconds
    // The cross's box across the screen's width: 147 of the UI's 1080 reference units, 56 dp on a phone
    // (its strokes span about 35 dp), so a player sees where the tap landed.
    static constexpr float CROSS_SCREEN_SHARE = 147.0f / 1080.0f;
    // A soft click: a miss is told, not punished.
    static constexpr const char* MISS_SOUND = "tap_switcher";
    static constexpr float CROSS_FADE_TIME = 0.66f;   // seconds
    static constexpr float CROSS_FADE_DELAY = 0.33f;  // seconds
    static constexpr float FINISH_EFFECT_Z = 2.0f;
    static constexpr float FINISH_EFFECT_SCALE = 0.5f;  // times the orthographic size
    static constexpr float FOUND_EFFECT_SCALE = 0.2f;   // times the orthographic size

    // The templates are the scene's (the controller's configuration); an empty one shows nothing.
    struct Templates {
        std::string cross;
        std::string found;
        std::string finish;
    };

    PlayFeedback(Vant::Games::Core::Services::IAudioService& audio,
                 Vant::Games::Core::Services::IVibrationService& vibration);

    // The camera the effects are sized by; none: the main camera.
    void SetCamera(engine::Weak<engine::Camera> camera) { _camera = std::move(camera); }
    engine::Camera* Camera() const;

    // The cross at world point `at`, the same size on screen at every zoom, with a soft sound: grows in,
    // fades out, then is destroyed. `level` gives the picture's height, used when there is no camera.
    void ShowMiss(const Templates& templates, engine::Vector3 at, const LevelConfig* level) const;
    // The burst over the item, a cat sound never the same as the last one, a heavy vibration.
    void ShowFind(const Templates& templates, const LevelItem& item);
    // The completion effect in front of the camera's centre.
    void ShowFinish(const Templates& templates) const;

    int LastCatSound() const { return _lastCatSound; }

  private:
    int PickCatSound();

    Vant::Games::Core::Services::IAudioService& _audio;
    Vant::Games::Core::Services::IVibrationService& _vibration;
    engine::Weak<engine::Camera> _camera;
    int _lastCatSound = -1;
};
