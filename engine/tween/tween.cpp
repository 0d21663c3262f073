/*
 * Builds tweens, sequences and delayed calls as shared cores, hands them to the current
 * TweenManager and returns handles to them. The Transform shortcuts wrap a getter and a setter in
 * lambdas and pass them to To, together with a weak reference to the owning object. Each core is
 * configured before it is added, and without a manager the creating functions log an error and
 * return an empty handle.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {

namespace {
float ValidDuration(float seconds) {
    // NaN fails every comparison, so the negated test catches it along with negative values;
    // isfinite is there for positive infinity. Zero is accepted.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Error(Format("Tween: duration {0} is not valid; using 0", seconds));
        return 0;
    }
    return seconds;
}

TweenManager* ManagerOrLog() {
    TweenManager* m = TweenManager::CurrentOrNull();
    if (m == nullptr) {
        Log::Error("Tween: there is no runtime to run the tween in");
    }
    return m;
}

void SetTarget(TweenCore& core, Weak<Lifetime> target) {
    // HasTarget must be read before the move, which may leave the parameter empty.
    core.hasTarget = target.HasTarget();
    core.target = std::move(target);
}

// The weak reference follows the object that holds the Transform, not the Transform itself.
Weak<Lifetime> OwnerOf(Transform& transform) {
    return Weak<Lifetime>(&transform.Object());
}
}  // namespace

// Returns an empty handle, with nothing added, when there is no manager or either function is
// empty. A bad duration does not stop the tween: it is logged and becomes 0. The ease is the
// manager's default at the time of the call.
template <typename T>
TweenHandle Tween::MakeValue(Weak<Lifetime> target, std::function<T()> getter, std::function<void(T)> setter,
                             T end, float duration) {
    TweenManager* m = ManagerOrLog();
    if (m == nullptr) {
        return {};
    }
    if (!getter || !setter) {
        Log::Error("Tween: a value tween needs a getter and a setter");
        return {};
    }
    auto core = std::make_shared<ValueTweenCore<T>>(std::move(getter), std::move(setter), end);
    core->duration = ValidDuration(duration);
    core->ease = m->DefaultEase();
    SetTarget(*core, std::move(target));
    m->Add(core);
    return TweenHandle(core.get());
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. A new value type needs its own line.
template TweenHandle Tween::MakeValue<float>(Weak<Lifetime>, std::function<float()>,
                                             std::function<void(float)>, float, float);
template TweenHandle Tween::MakeValue<Vector2>(Weak<Lifetime>, std::function<Vector2()>,
                                               std::function<void(Vector2)>, Vector2, float);
template TweenHandle Tween::MakeValue<Vector3>(Weak<Lifetime>, std::function<Vector3()>,
                                               std::function<void(Vector3)>, Vector3, float);
template TweenHandle Tween::MakeValue<Color>(Weak<Lifetime>, std::function<Color()>,
                                             std::function<void(Color)>, Color, float);

TweenHandle Tween::Move(Transform& transform, Vector3 end, float duration) {
    // The lambdas keep this raw pointer, so they may run only while the Transform exists; the
    // owner reference passed beside them ties the tween to its object.
    Transform* t = &transform;
    return To(
        OwnerOf(transform), [t] { return t->Position(); }, [t](Vector3 v) { t->SetPosition(v); }, end,
        duration);
}

TweenHandle Tween::MoveLocal(Transform& transform, Vector3 end, float duration) {
    Transform* t = &transform;
    return To(
        OwnerOf(transform), [t] { return t->LocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
        end, duration);
}

// The angle is handled as a plain float: nothing here wraps it or picks the shorter way round, so
// 350 and -10 are different ends.
TweenHandle Tween::Rotate(Transform& transform, float endDegrees, float duration) {
    Transform* t = &transform;
    return To(
        OwnerOf(transform), [t] { return t->Rotation(); }, [t](float v) { t->SetRotation(v); }, endDegrees,
        duration);
}

TweenHandle Tween::RotateLocal(Transform& transform, float endDegrees, float duration) {
    Transform* t = &transform;
    return To(
        OwnerOf(transform), [t] { return t->LocalRotation(); }, [t](float v) { t->SetLocalRotation(v); },
        endDegrees, duration);
}

TweenHandle Tween::Scale(Transform& transform, Vector3 end, float duration) {
    Transform* t = &transform;
    return To(
        OwnerOf(transform), [t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end,
        duration);
}

TweenHandle Tween::Scale(Transform& transform, float uniformEnd, float duration) {
    // The z axis is scaled too: 2 becomes (2, 2, 2).
    return Scale(transform, Vector3(uniformEnd, uniformEnd, uniformEnd), duration);
}

SequenceHandle Tween::Sequence() {
    TweenManager* m = ManagerOrLog();
    if (m == nullptr) {
        return {};
    }
    auto core = std::make_shared<SequenceCore>();
    // Set explicitly instead of taken from DefaultEase as in MakeValue, so changing the default
    // does not alter a sequence's own timing.
    core->ease = Ease::Linear;
    m->Add(core);
    return SequenceHandle(core.get());
}

TweenHandle Tween::DelayedCall(float seconds, Delegate<void()> callback, Weak<Lifetime> target) {
    TweenManager* m = ManagerOrLog();
    if (m == nullptr) {
        return {};
    }
    auto core = std::make_shared<CallbackCore>();
    // The wait is stored as the core's delay and its duration is left as constructed; the callback
    // goes in as the completion handler. An invalid time is logged and becomes 0.
    core->delay = ValidDuration(seconds);
    core->onComplete = std::move(callback);
    SetTarget(*core, std::move(target));
    m->Add(core);
    return TweenHandle(core.get());
}

int Tween::KillAll(const Lifetime* target, bool complete) {
    // Asks for the manager without logging, since having none just means there is nothing to kill,
    // and the count is 0. IsTweening answers false in the same way.
    TweenManager* m = TweenManager::CurrentOrNull();
    return m ? m->KillAll(target, complete) : 0;
}

bool Tween::IsTweening(const Lifetime* target) {
    TweenManager* m = TweenManager::CurrentOrNull();
    return m && m->IsTweening(target);
}

}  // namespace engine
