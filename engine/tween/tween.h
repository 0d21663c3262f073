#pragma once
// Making tweens. Every tween has a target it dies with (a scene object or a component), reads its start
// value when its delay ends, and eases towards its end value over its duration (the manager's default
// ease, OutQuad, unless set):
//
//   // a wheel that keeps turning clockwise, one turn a second
//   Tween::Rotate(wheel.GetTransform(), -360, 1).SetRelative().SetEase(Ease::Linear)
//       .SetLoops(kLoopForever, LoopType::Incremental);
//   // any float / Vector2 / Vector3 / Color property through a getter and a setter
//   Tween::To(&group, [g = &group] { return g->Opacity(); }, [g = &group](float v) { g->SetOpacity(v); },
//             0.0f, 0.66f).SetDelay(0.33f).OnComplete([] { ... });
//
// The getter and setter may hold raw pointers into the target: they are called only while it lives.
// Tweens run in the current runtime (TweenManager::Current()).

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/base/math.h"
#include "engine/scene/weak.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Transform;

class Tween {
  public:
    template <typename T, typename Getter, typename Setter>
    static TweenHandle To(Weak<Lifetime> target, Getter&& getter, Setter&& setter, T endValue,
                          float duration) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Color>,
                      "tweens animate float, Vector2, Vector3 or Color values");
        return MakeValue<T>(std::move(target), std::function<T()>(std::forward<Getter>(getter)),
                            std::function<void(T)>(std::forward<Setter>(setter)), endValue, duration);
    }

    // World position.
    static TweenHandle Move(Transform& transform, Vector3 end, float duration);
    static TweenHandle MoveLocal(Transform& transform, Vector3 end, float duration);
    // Rotation about z in degrees; no wrapping, so -360 is a full clockwise turn.
    static TweenHandle Rotate(Transform& transform, float endDegrees, float duration);
    static TweenHandle RotateLocal(Transform& transform, float endDegrees, float duration);
    // Local scale.
    static TweenHandle Scale(Transform& transform, Vector3 end, float duration);
    static TweenHandle Scale(Transform& transform, float uniformEnd, float duration);

    static SequenceHandle Sequence();
    // Calls `callback` after `seconds` of the tween clock (dies with `target` when one is given).
    static TweenHandle DelayedCall(float seconds, Delegate<void()> callback, Weak<Lifetime> target = nullptr);

    // Kills every tween of `target` (tweens made on a transform belong to its scene object).
    static int KillAll(const Lifetime* target, bool complete = false);
    static bool IsTweening(const Lifetime* target);

  private:
    template <typename T>
    static TweenHandle MakeValue(Weak<Lifetime> target, std::function<T()> getter,
                                 std::function<void(T)> setter, T end, float duration);
};

}  // namespace engine
