#pragma once
// Handles to tweens and sequences. A handle watches its tween weakly (a weak handle, as for scene objects):
// once the tween completes, is killed or dies with its target, IsActive() is false and every other call
// does nothing. Setters return the
// handle so they chain:
//
//   Tween::Move(marker.GetTransform(), {3, 0, 0}, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f);
//
// Settings take effect when the tween starts (after its delay); change them in the frame it is made.
// Inside a sequence, a tween is timed by the sequence: pause and clock settings of the sequence apply.

#include <functional>
#include <memory>

#include "engine/base/delegate.h"
#include "engine/loop/routine.h"
#include "engine/scene/weak.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_options.h"

namespace engine {

class TweenCore;

class TweenHandleBase {
  public:
    TweenHandleBase() = default;
    explicit TweenHandleBase(Weak<TweenCore> core) : _core(core) {}

    // Still waiting for its delay or playing.
    bool IsActive() const;
    // Active and not paused (top level) or active inside a playing sequence.
    bool IsPlaying() const;
    bool IsPaused() const;
    // Stops now; with `complete`, jumps to the end first (end values set, OnComplete raised).
    void Kill(bool complete = false);
    // Jumps to the end: end values set, OnComplete raised once, then the tween is gone.
    void Complete();
    void Pause();
    void Play();
    // Seconds played, delay included.
    double Elapsed() const;
    // For routines: `co_await tween.WaitForEnd();` resumes once the tween is no longer active.
    UntilAwaiter WaitForEnd() const;

    const Weak<TweenCore>& Core() const { return _core; }
    // The same tween, alive or not (ids are never shared by two tweens).
    friend bool operator==(const TweenHandleBase& a, const TweenHandleBase& b) {
        return a._core.Id().slot == b._core.Id().slot && a._core.Id().generation == b._core.Id().generation;
    }

  protected:
    void DoSetEase(Ease ease);
    void DoSetEase(std::function<float(float)> curve);
    void DoSetDelay(float seconds);
    void DoSetLoops(int loops, LoopType type);
    void DoSetRelative(bool relative);
    void DoSetClock(TweenClock clock);
    void DoSetTarget(Weak<Lifetime> target);
    void DoOnStart(Delegate<void()> cb);
    void DoOnUpdate(Delegate<void()> cb);
    void DoOnStepComplete(Delegate<void()> cb);
    void DoOnComplete(Delegate<void()> cb);

    Weak<TweenCore> _core;
};

template <typename Self>
class TweenControls : public TweenHandleBase {
  public:
    using TweenHandleBase::TweenHandleBase;

    Self& SetEase(Ease ease) {
        DoSetEase(ease);
        return self();
    }
    // Any curve over normalised time, e.g. an authored easing curve: `[curve](float t) { return
    // curve.Evaluate(t); }`.
    Self& SetEase(std::function<float(float)> curve) {
        DoSetEase(std::move(curve));
        return self();
    }
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return self();
    }
    // `loops` = kLoopForever (-1) loops until killed.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return self();
    }
    // The end value is taken as a change from the start value.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return self();
    }
    Self& SetClock(TweenClock clock) {
        DoSetClock(clock);
        return self();
    }
    // Dies with `target` (sequences have none unless given one).
    Self& SetTarget(Weak<Lifetime> target) {
        DoSetTarget(std::move(target));
        return self();
    }
    // Raised once, when the delay is over and the start values are read.
    Self& OnStart(Delegate<void()> cb) {
        DoOnStart(std::move(cb));
        return self();
    }
    // Raised after every update that changed the values.
    Self& OnUpdate(Delegate<void()> cb) {
        DoOnUpdate(std::move(cb));
        return self();
    }
    // Raised at the end of every loop.
    Self& OnStepComplete(Delegate<void()> cb) {
        DoOnStepComplete(std::move(cb));
        return self();
    }
    // Raised once when the tween completes (never when it is killed or dies with its target).
    Self& OnComplete(Delegate<void()> cb) {
        DoOnComplete(std::move(cb));
        return self();
    }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

class TweenHandle : public TweenControls<TweenHandle> {
  public:
    using TweenControls<TweenHandle>::TweenControls;
};

// A timeline of tweens, intervals and callbacks; itself a tween (loops, delay, callbacks, kill).
//   Tween::Sequence()
//       .Append(Tween::Move(camera, itemPosition, 0.66f))
//       .Append(tintToItemColour)
//       .Append(tintBackToWhite)
//       .OnComplete([] { unlockInput(); });
// A tween in a sequence whose target is destroyed drops out silently; the sequence goes on and
// completes, so its completion callback still runs.
class SequenceHandle : public TweenControls<SequenceHandle> {
  public:
    using TweenControls<SequenceHandle>::TweenControls;

    // At the end of the timeline.
    SequenceHandle& Append(const TweenHandleBase& tween);
    // At the start of the last appended (or joined) entry: plays alongside it.
    SequenceHandle& Join(const TweenHandleBase& tween);
    // At `time` seconds from the start of the timeline.
    SequenceHandle& Insert(float time, const TweenHandleBase& tween);
    // Lengthens the timeline by `seconds`.
    SequenceHandle& AppendInterval(float seconds);
    // A callback at the end of the timeline.
    SequenceHandle& AppendCallback(Delegate<void()> callback);
    SequenceHandle& InsertCallback(float time, Delegate<void()> callback);
    // Length of one loop of the timeline.
    double Duration() const;

    operator TweenHandle() const { return TweenHandle(_core); }  // NOLINT(google-explicit-constructor)

  private:
    bool Adopt(const TweenHandleBase& tween, const char* operation);
};

}  // namespace engine
