/*
 * Turns components on and off and starts or stops their routines by passing the work to the
 * current runtime. Enabling during a build is queued; outside one, the creation and enable steps
 * run at once. A routine is tied to its component, so the runtime can stop it on deactivation or
 * destruction.
 */
#include "engine/scene/component.h"

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return _object->GetTransform();
}

const std::string& Component::Name() const {
    return _object->Name();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _created && _object && _object->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled || _destroyed) {
        return;
    }
    // Kept even when the object is inactive: the creation walk reads it once the object becomes
    // active.
    _enabled = enabled;
    if (!_object || !_object->ActiveInHierarchy() || !Runtime::HasCurrent()) {
        return;
    }
    Runtime& rt = Runtime::Current();
    if (enabled) {
        if (rt.Building()) {
            rt.DeferCreate(*this);
        } else {
            rt.RunComponentCreate(*this);
        }
    } else if (_enabledCalled) {
        // Cleared before the callback, so an OnDisable that destroys the component does not get a
        // second OnDisable.
        _enabledCalled = false;
        rt.Guard(*this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (_destroyed || !_object || !_object->ActiveInHierarchy()) {
        Log::Error(Format("Routine not started: the scene object '{0}' is inactive or destroyed",
                          _object ? _object->Name() : std::string("?")));
        return {};
    }
    return Runtime::Current().Loop().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (Runtime::HasCurrent()) {
        Runtime::Current().Loop().Routines().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    if (Runtime::HasCurrent()) {
        Runtime::Current().Loop().Routines().StopAll(this);
    }
}

}  // namespace engine
