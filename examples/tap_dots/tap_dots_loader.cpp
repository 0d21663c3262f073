/*
 * Registers the loader as a template and, in Load, builds the game's objects under a single root.
 * Load dereferences all three injected services, so injection has to be complete before it is
 * called.
 */
#include "examples/tap_dots/tap_dots_loader.h"

#include <vector>

#include "core/app.h"
#include "core/services/audio/sounds_loader_controller.h"
#include "core/ui/ui_signals.h"
#include "core/ui/ui_templates.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "examples/tap_dots/dots_round.h"
#include "examples/tap_dots/score_screen.h"
#include "examples/tap_dots/tap_dots_sounds.h"

namespace TapDots {

using Vant::Games::Core::App;

void TapDotsLoader::RegisterTemplate(engine::Templates& templates) {
    templates.Register(TEMPLATE, [](engine::SceneObject& root) { root.AddComponent<TapDotsLoader>(); });
}

engine::SceneObject* TapDotsLoader::Load() {
    engine::SceneObject& root = engine::SceneObject::Create(ROOT_NAME);
    Vant::Games::Core::CreateUIRoots(*_uiService, &root);

    // Known to the audio service by name while the root lives.
    root.AddComponent<Vant::Games::Core::Services::SoundsLoaderController>(
        MakeSounds(), true, std::vector<engine::AudioClipRef>{}, true);
    _gameOptionsDataService->InitializeOptions();

    // Refused writes are logged by the store; the launch goes on.
    static_cast<void>(_playerDataService->SetSessionsCount(_playerDataService->SessionsCount() + 1));
    // Once the flag is stored as false, later launches skip this write.
    if (_playerDataService->IsFirstLaunch()) {
        static_cast<void>(_playerDataService->SetIsFirstLaunch(false));
    }
    // The count is read back from the service, not worked out here, so the log shows what the
    // service holds.
    App::Log("TapDots: launch {0}", _playerDataService->SessionsCount());

    // Requested before StartRound, so the view request goes out ahead of anything the round sends.
    Dispatch(Vant::Games::Core::ShowView{
        {}, Vant::Games::Core::ViewCreationOptions::None, ScoreScreen::VIEW_NAME});
    // The round sits on a child of the root, which ties it to the root's lifetime.
    auto& round = root.CreateChild(FIELD_NAME).AddComponent<DotsRound>();
    round.StartRound();
    return &root;
}

}  // namespace TapDots
