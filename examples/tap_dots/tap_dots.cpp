#include "examples/tap_dots/tap_dots.h"

#include <cstdlib>

#include "core/services/game_options/game_options_data_service.h"
#include "core/storage/player_data_service.h"
#include "core/storage/player_prefs_service.h"
#include "core/ui/ui_service.h"
#include "core/ui/ui_templates.h"
#include "engine/render/camera.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "examples/tap_dots/dot.h"
#include "examples/tap_dots/score_screen.h"
#include "examples/tap_dots/tap_dots_loader.h"

#if __has_include("core/services/audio/audio_service.h")
#include "core/services/audio/audio_service.h"
#else
#include "core/service.h"
#include "core/services/contracts/i_audio_service.h"
namespace Vant::Games::Core::Services {
// INTERIM until the audio service lands: silent.
class AudioService : public Service, public IAudioService {
  public:
    VANT_INJECTION_ALIAS(IAudioService);
    VANT_INJECT(AudioService, Service);
    bool IsSoundEnabled() const override { return true; }
    void SetIsSoundEnabled(bool) override {}
    bool IsMusicEnabled() const override { return true; }
    void SetIsMusicEnabled(bool) override {}
    std::vector<engine::AudioClipRef>& SoundClips() override { return _clips; }
    std::vector<engine::AudioClipRef>& MusicClips() override { return _clips; }
    void PlaySound(const std::string&, bool, bool) override {}
    void PlaySound(const engine::AudioClipRef&, bool, bool) override {}
    void PlaySound(engine::SceneObject*, const std::string&, bool, bool) override {}
    void PlaySound(engine::SceneObject*, const engine::AudioClipRef&, bool, bool) override {}
    void PlayMusic(const std::string&, bool, bool, float) override {}
    void PlayMusic(const engine::AudioClipRef&, bool, bool, float) override {}
    void StopMusic(bool) override {}

  private:
    std::vector<engine::AudioClipRef> _clips;
};
}  // namespace Vant::Games::Core::Services
#endif

namespace TapDots {

namespace {
constexpr float kFieldHalfHeight = 8.0f;  // world units from the centre to the top of the view
}  // namespace

Vant::Games::Core::ProgramInfo Info() {
    const char* assets = std::getenv("TAP_DOTS_ASSETS");
    return {
        .name = "tap_dots",
        .title = "Tap the Dots",
        .dataFolderName = "tap-dots",
        .deviceIdSalt = "tap-dots-device:",
        .assetsRoot = assets != nullptr && *assets != '\0' ? std::filesystem::path(assets)
                                                           : std::filesystem::path(TAP_DOTS_ASSETS_DIR),
    };
}

std::vector<Vant::Games::Core::ServiceRegistration> Services() {
    using namespace Vant::Games::Core::Services;
    using Vant::Games::Core::ServiceRegistration;
    return {
        ServiceRegistration::Of<UIService>("UIService"),
        ServiceRegistration::Of<AudioService>("AudioService"),
        ServiceRegistration::Of<GameOptionsDataService>("GameOptionsDataService"),
        ServiceRegistration::Of<PlayerDataService>("PlayerDataService"),
        ServiceRegistration::Of<PlayerPrefsService>("PlayerPrefsService"),
    };
}

void Register(engine::Runtime& runtime) {
    engine::Templates& templates = runtime.GetTemplates();
    Vant::Games::Core::RegisterUITemplates(templates);
    TapDotsLoader::RegisterTemplate(templates);
    ScoreScreen::RegisterTemplate(templates);
    Dot::RegisterTemplate(templates);
    runtime.RegisterScene(0, "Dots", [](engine::Scene&) {
        auto& cameraObject = engine::SceneObject::Create("Main Camera");
        cameraObject.GetTransform().SetPosition({0, 0, -10});
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.SetOrthographicSize(kFieldHalfHeight);
        camera.SetBackgroundColor(engine::Color::FromBytes(36, 41, 72));
        camera.SetMain();
    });
}

}  // namespace TapDots
