/*
 * Tells the host what the toy is made of: its identity and paths, its services, and the templates
 * and scene the runtime can build. Info and Services only return data, while Register writes into
 * the runtime it is given; the tests call it between Program::Open and Program::Start. The scene
 * creates just the camera, and the dots' field and the UI roots come from TapDotsLoader::Load.
 */
#include "examples/tap_dots/tap_dots.h"

#include <cstdlib>

#include "core/services/audio/audio_service.h"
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

namespace TapDots {

namespace {
// Half the view's height, so 16 units show from top to bottom; a 1080x1920 view is then 16 * 1080
// / 1920 = 9 units wide.
constexpr float kFieldHalfHeight = 8.0f;  // world units from the centre to the top of the view
}  // namespace

Vant::Games::Core::ProgramInfo Info() {
    // getenv gives null for an unset variable, so the null test has to come before the
    // dereference; a variable set to an empty string also falls back to the built-in folder.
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
        // Camera::Main() finds this camera afterwards; the tests use it to turn a dot's world
        // position into a tap position.
        camera.SetMain();
    });
}

}  // namespace TapDots
