#pragma once
// Replaces the current scene, at once or behind a fade made from the configured template:
//   fade in over fadeInDuration -> release unused assets -> OnStartLoading -> load asynchronously ->
//   release unused assets -> OnEndLoading -> fade out over fadeOutDuration -> destroy the fade.
// The fade object survives the scene change; the routine runs on the service's own object, so a caller
// destroyed by the load does not stop it. A forced load (or one without a template) raises both events
// and loads within the call.

#include <cstdint>

#include "core/injection/inject.h"
#include "core/service.h"
#include "core/services/contracts/i_scene_loader_service.h"
#include "core/services/scene_loader/scene_loader_settings.h"
#include "engine/scene/weak.h"

namespace engine {
class OpacityGroup;
class SceneObject;
}  // namespace engine

namespace Vant::Games::Core::Services {

class SceneLoaderService : public Service, public ISceneLoaderService {
  public:
    VANT_INJECTION_ALIAS(ISceneLoaderService);
    VANT_INJECT(SceneLoaderService, Service, &SceneLoaderService::_settings);

    void Run() override;

    engine::Event<>& OnStartLoading() override { return _onStartLoading; }
    engine::Event<>& OnEndLoading() override { return _onEndLoading; }
    // Starts at once; the returned routine ends when the load (and its fade) has ended, for callers that
    // want to wait. Dropping it does not stop the load.
    engine::Routine LoadScene(std::int32_t scene, bool force) override;

  private:
    engine::Routine LoadSceneRoutine(std::int32_t scene, bool force);
    engine::Routine Fade(std::int32_t scene, engine::Weak<engine::SceneObject> fade,
                         engine::Weak<engine::OpacityGroup> opacity);
    void LoadAtOnce(std::int32_t scene);
    static engine::Routine AwaitEnd(engine::RoutineHandle handle);

    Settings::SceneLoaderSettings* _settings = nullptr;
    engine::Event<> _onStartLoading;
    engine::Event<> _onEndLoading;
};

}  // namespace Vant::Games::Core::Services
