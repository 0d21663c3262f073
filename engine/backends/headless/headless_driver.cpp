#include "engine/backends/headless/headless_driver.h"

namespace engine {

void HeadlessDriver::AdvanceSeconds(double seconds) {
    const double target = _runtime.GetClock().GameTime() + seconds - 1e-9;
    while (_runtime.GetClock().GameTime() < target) {
        StepFrame();
    }
}

}  // namespace engine
