#pragma once
// The state of one tween or sequence, shared by the manager (which owns it) and handles (which watch it
// weakly). Internal to engine/tween: use Tween, TweenHandle and SequenceHandle instead.
//
// Time model: `position` is the time since the tween started counting, delay included. A nested tween is
// driven by its sequence with the sequence's local time; a top-level one by the manager with the clock.

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/scene/weak.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_options.h"

namespace engine {

class TweenManager;

// A Lifetime so handles watch it by id and generation; shared by the manager and the sequences it is in.
class TweenCore : public Lifetime, public std::enable_shared_from_this<TweenCore> {
  public:
    enum class State { Waiting, Playing, Completed, Killed };

    ~TweenCore() override = default;

    // Moves to `position` (forward only, except through loops and rewinds). Returns false once the tween
    // has completed or died; in that case nothing of it runs any more.
    bool AdvanceTo(double position);
    // Jumps to the end of the last loop (the current one when looping forever) and completes.
    void Complete();
    // Stops without callbacks; a sequence takes its children with it.
    virtual void Kill();
    bool Finished() const { return state == State::Completed || state == State::Killed; }
    bool TargetAlive() const { return !hasTarget || static_cast<bool>(target); }
    // Full length inside a parent: delay plus every loop; endless loops count as one.
    double TotalDuration() const;
    virtual double LoopDuration() const { return duration; }
    virtual bool IsSequence() const { return false; }
    // Kills this tween (or its children) when their target is `t`; returns how many were killed.
    virtual int KillMatching(const Lifetime* t, bool complete);
    virtual bool Matches(const Lifetime* t) const;
    // Back to before its start for the next loop of a parent; captured start values are kept.
    virtual void Rewind();
    // The next loop of an incremental parent reads its start values again, so it continues from where the
    // last loop left them.
    virtual void ForgetStart() { captured = false; }

    // Settings.
    float delay = 0;
    float duration = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::function<float(float)> customEase;
    bool relative = false;
    TweenClock clock = TweenClock::Game;
    bool paused = false;
    bool hasTarget = false;
    Weak<Lifetime> target;
    Delegate<void()> onStart, onUpdate, onStepComplete, onComplete;

    // State.
    State state = State::Waiting;
    bool captured = false;     // start values read
    bool startRaised = false;  // OnStart raised (once in the tween's life)
    bool nested = false;       // owned by a sequence
    TweenCore* parent = nullptr;
    double position = 0;
    double stamp = 0;  // the clock reading of the last update (top level)
    long long completedLoops = 0;
    TweenManager* manager = nullptr;

  protected:
    float EaseAt(float fraction) const;
    // Reads the start values (after the delay).
    virtual void Capture() {}
    // Applies loop `loop` at `localTime` seconds into it (0..LoopDuration()).
    virtual void Render(long long loop, double localTime) = 0;
    // Applies the end of loop `loop`.
    virtual void RenderLoopEnd(long long loop) { Render(loop, LoopDuration()); }
    // Prepares loop `loop` (> 0) before it renders.
    virtual void BeginLoop(long long loop) { (void)loop; }
    // Raises a callback; returns false when the tween died in it (killed, or its target destroyed).
    bool Raise(const Delegate<void()>& callback);
    bool Alive() const { return !Finished() && TargetAlive(); }
    // Reports an error thrown by a setter or callback and kills the tween.
    void Fail(const char* what);

  private:
    bool Start();
    bool Finish();
};

// A value read through a getter and written through a setter.
template <typename T>
class ValueTweenCore final : public TweenCore {
  public:
    ValueTweenCore(std::function<T()> getter, std::function<void(T)> setter, T end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _endInput(end) {}

  protected:
    void Capture() override;
    void Render(long long loop, double localTime) override;

  private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _endInput;
    T _start{};
    T _change{};
};

// Zero-length entry of a sequence whose completion is the callback.
class CallbackCore final : public TweenCore {
  protected:
    void Render(long long, double) override {}
};

class SequenceCore final : public TweenCore {
  public:
    struct Entry {
        std::shared_ptr<TweenCore> tween;
        double start;
    };
    double LoopDuration() const override { return _length; }
    bool IsSequence() const override { return true; }
    int KillMatching(const Lifetime* t, bool complete) override;
    void Rewind() override;
    void ForgetStart() override;
    void Kill() override;

    // Places `tween` at `start` (entries stay ordered by start, insertion order for equal starts).
    void Place(std::shared_ptr<TweenCore> tween, double start);
    void Extend(double length) {
        if (length > _length) {
            _length = length;
        }
    }
    double Length() const { return _length; }
    double lastStart = 0;
    bool Contains(const TweenCore* t) const;
    const std::vector<Entry>& Entries() const { return _entries; }

  protected:
    void Render(long long loop, double localTime) override;
    void RenderLoopEnd(long long loop) override;
    void BeginLoop(long long loop) override;

  private:
    std::vector<Entry> _entries;
    double _length = 0;
    double _cursor = 0;  // local time rendered so far in this loop
};

}  // namespace engine
