#pragma once
// A component lives on a scene object and receives the lifecycle callbacks, in this order:
//   OnCreate   creation step: when the object is instantiated or the component added, if the object is
//              active in the hierarchy; otherwise when it first becomes so
//   OnEnable   after OnCreate, and whenever the component or its object becomes enabled/active again
//   OnStart    first-run step, before the component's first Tick
//   Tick       every frame while enabled and active
//   LateTick   every frame, after every Tick and the routines
//   OnDisable  when disabled, deactivated or destroyed
//   OnDestroy  destruction step, at once when destroyed (only if OnCreate ran)
// A component owns routines; they stop when it is destroyed or its object is deactivated.

#include <string>

#include "engine/loop/routine.h"
#include "engine/scene/weak.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;

class Component : public Lifetime {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, object active in the hierarchy, created and not destroyed.
    bool IsActiveAndEnabled() const;
    bool IsCreated() const { return _created; }
    bool IsStarted() const { return _started; }
    bool IsDestroyed() const { return _destroyed; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <typename T>
    T* GetComponent() const;

  protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void Tick() {}
    virtual void LateTick() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class SceneObject;
    friend class Runtime;

    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;
};

// Components whose creation step depends on the object being active keep the usual name too.
using Behaviour = Component;

}  // namespace engine
