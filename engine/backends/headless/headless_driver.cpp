#include "engine/backends/headless/headless_driver.h"

namespace engine {

void HeadlessDriver::AdvanceSeconds(double seconds) {
    if (!(_frame > 0) || !(seconds > 0)) {
        return;  // no frame length (or no time) to advance by: stepping would never reach the target
    }
    const double target = _runtime.GetClock().GameTime() + seconds - 1e-9;
    while (_runtime.GetClock().GameTime() < target) {
        StepFrame();
    }
}

}  // namespace engine
