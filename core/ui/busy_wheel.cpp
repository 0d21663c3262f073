#include "core/ui/busy_wheel.h"

#include <cmath>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace Vant::Games::Core {

void BusyWheel::Tick() {
    engine::Transform& t = GetTransform();
    const float dt = engine::Runtime::Current().GetClock().DeltaTime();
    // Kept within one turn so a wheel that spins for hours does not lose precision.
    t.SetLocalRotation(std::fmod(t.LocalRotation() + degreesPerSecond * dt, 360.0f));
}

}  // namespace Vant::Games::Core
