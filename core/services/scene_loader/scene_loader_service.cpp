#include "core/services/scene_loader/scene_loader_service.h"

#include <nlohmann/json.hpp>

#include "core/services/scene_loader/scene_fade_template.h"
#include "core/settings/settings_registry.h"
#include "engine/app/application.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/opacity_group.h"

namespace Vant::Games::Core::Settings {
// A record that only reads its fields: each key by its field's name, a missing one keeps the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SceneLoaderSettings, loaderTemplate, fadeInDuration,
                                                fadeOutDuration)
VANT_SETTINGS_RECORD(SceneLoaderSettings, "SceneLoaderSettings");
}  // namespace Vant::Games::Core::Settings

namespace Vant::Games::Core::Services {
namespace {

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

void SceneLoaderService::Run() {
    SceneFadeTemplate::RegisterIn(engine::Runtime::Current().GetTemplates());
    Service::Run();
}

// Waits on a routine that already runs on its own, so dropping this one only ends the waiting.
engine::Routine SceneLoaderService::AwaitEnd(engine::RoutineHandle handle) {
    co_await handle;
}

engine::Routine SceneLoaderService::LoadScene(std::int32_t scene, bool force) {
    return AwaitEnd(StartRoutine(LoadSceneRoutine(scene, force)));
}

void SceneLoaderService::LoadAtOnce(std::int32_t scene) {
    _onStartLoading.Raise();
    engine::Runtime::Current().LoadScene(scene);
    _onEndLoading.Raise();
}

engine::Routine SceneLoaderService::LoadSceneRoutine(std::int32_t scene, bool force) {
    // Without settings the name is empty and the scene loads at once, which is why Fade can use
    // _settings unchecked.
    const std::string templateName = _settings ? _settings->loaderTemplate : std::string();
    if (force || templateName.empty()) {
        LoadAtOnce(scene);
        co_return;
    }
    engine::SceneObject* fade = engine::Runtime::Current().GetTemplates().Instantiate(templateName);
    if (!fade) {
        LogWarning("Fade template \"{0}\" is not registered; scene {1} loads without a fade", templateName,
                   scene);
        LoadAtOnce(scene);
        co_return;
    }
    // Must be set before the load, or the cover would go away with the old scene.
    fade->SetSurviveSceneChange(true);
    auto* opacity = fade->GetComponent<engine::OpacityGroup>();
    if (!opacity) {
        // Without an opacity control nothing would ever take the screen away again.
        LoadAtOnce(scene);
        // It was marked to outlive scene changes, so it has to be destroyed explicitly.
        engine::SceneObject::Destroy(fade);
        co_return;
    }
    co_await Fade(scene, fade, opacity);
}

engine::Routine SceneLoaderService::Fade(std::int32_t scene, engine::Weak<engine::SceneObject> fade,
                                         engine::Weak<engine::OpacityGroup> opacity) {
    const engine::Clock& clock = engine::Runtime::Current().GetClock();
    // The object may be destroyed by someone else meanwhile; the load still goes on.
    auto setOpacity = [&opacity](float value) {
        if (opacity) {
            opacity->SetOpacity(value);
        }
    };
    setOpacity(0);
    float t = 0;
    const float fadeIn = _settings->fadeInDuration;
    while (t < fadeIn) {
        setOpacity(Clamp01(t / fadeIn));
        t += clock.DeltaTime();
        co_await engine::EndOfFrame();
    }
    setOpacity(1);
    engine::Application::UnloadUnusedAssets();

    _onStartLoading.Raise();
    auto load = engine::Runtime::Current().LoadSceneAsync(scene);
    // A plain loop rather than Until(lambda holding the operation): g++ 12 destroys such a capture twice.
    while (!load->isDone) {
        co_await engine::NextFrame();
    }
    engine::Application::UnloadUnusedAssets();
    _onEndLoading.Raise();

    // The new scene is live and drawn beneath the fading cover: taps reach it from its first frame.
    if (opacity) {
        opacity->SetBlocksInput(false);
    }
    t = 0;
    const float fadeOut = _settings->fadeOutDuration;
    while (t < fadeOut) {
        setOpacity(1 - Clamp01(t / fadeOut));
        t += clock.DeltaTime();
        co_await engine::EndOfFrame();
    }
    if (fade) {
        engine::SceneObject::Destroy(fade.Get());
    }
}

}  // namespace Vant::Games::Core::Services
