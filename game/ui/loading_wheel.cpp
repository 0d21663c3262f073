#include "game/ui/loading_wheel.h"

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_options.h"

void LoadingWheel::OnStart() {
    engine::SceneObject* wheel = _wheel.Get();
    if (wheel == nullptr) {
        return;
    }
    // Each loop goes on from where the last ended, so the turn never jumps back.
    engine::Tween::Rotate(wheel->GetTransform(), -360, _rotationTime)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(engine::kLoopForever, engine::LoopType::Incremental);
}
