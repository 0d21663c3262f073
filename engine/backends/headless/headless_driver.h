#pragma once
// Drives a runtime with a controlled clock: tests step frames and move the game and real clocks exactly.

#include <cstdint>

#include "engine/scene/runtime.h"

namespace engine {

class HeadlessDriver {
  public:
    explicit HeadlessDriver(Runtime& runtime, double frameSeconds = 1.0 / 60.0)
        : _runtime(runtime), _frame(frameSeconds) {}

    double FrameSeconds() const { return _frame; }
    void SetFrameSeconds(double s) { _frame = s; }

    void StepFrame() { _runtime.Step(_frame); }
    void StepFrames(std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            StepFrame();
        }
    }
    // Runs whole frames until at least `seconds` of game time have passed.
    void AdvanceSeconds(double seconds);
    // Background: notices go out, frames stop; time spent there moves only the real clock.
    void GoToBackground() { _runtime.Loop().SetInBackground(true); }
    void ReturnToForeground() { _runtime.Loop().SetInBackground(false); }
    void PassBackgroundTime(double seconds) { _runtime.Loop().PassRealTime(seconds); }

  private:
    Runtime& _runtime;
    double _frame;
};

}  // namespace engine
