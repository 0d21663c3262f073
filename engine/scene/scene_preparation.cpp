/*
 * Runs queued preparation steps one per call, logging a failure instead of passing it on.
 */
#include "engine/scene/scene_preparation.h"

#include <exception>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

bool ScenePreparation::RunNext() {
    if (_steps.empty()) {
        return false;
    }
    StepFn step = std::move(_steps.front());
    // Removed before it runs, so a step that throws is not tried again.
    _steps.pop_front();
    // Counted first, so log numbers start at 1.
    ++_run;
    try {
        if (step) {
            step(*this);
        }
    } catch (const std::exception& e) {
        Log::Exception(Format("Scene preparation step {0} failed: {1}", _run, e.what()));
    } catch (...) {
        Log::Exception(Format("Scene preparation step {0} failed with an unknown error", _run));
    }
    return true;
}

}  // namespace engine
