/*
 * Tears a locker down at most once: the flag is set before the scene object goes, and an object
 * already destroyed elsewhere is left alone.
 */
#include "core/ui/ui_locker.h"

#include "core/app.h"
#include "engine/base/type_name.h"
#include "engine/scene/scene_object.h"

ENGINE_TYPE_NAME(Vant::Games::Core::UILocker, "Vant.Games.Core.UILocker");

namespace Vant::Games::Core {

void UILocker::destroy() {
    if (_isDestroyed) {
        App::LogError("Trying to destroy already destroyed object");
        return;
    }
    _isDestroyed = true;
    if (!IsDestroyed()) {
        engine::SceneObject::Destroy(&Object());
    }
}

}  // namespace Vant::Games::Core
