/*
 * Implements the handle calls that configure, control and combine tweens. Each call looks up its
 * tween through the weak handle and does nothing, or logs an error when building a sequence, if
 * the tween is gone. Invalid settings are logged and replaced or ignored rather than stored, so
 * the core can rely on finite delays and usable loop counts. Sequence calls first let Adopt check
 * and claim a child, then place it on the timeline, which shares ownership of it.
 */
#include "engine/tween/tween_handle.h"

#include <cmath>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {

namespace {
// The entry has no delay and no length, so it completes, and thereby raises the callback, as soon
// as the timeline reaches `time`. It is rewound with the other entries, so a looping sequence
// calls it in every loop.
void PlaceCallback(SequenceCore& seq, double time, Delegate<void()> callback) {
    auto entry = std::make_shared<CallbackCore>();
    entry->onComplete = std::move(callback);
    entry->nested = true;
    entry->parent = &seq;
    entry->manager = seq.manager;
    seq.Place(std::move(entry), time);
}

// The target is checked too, because it may be destroyed before the next advance marks the tween
// as killed.
bool Live(const TweenCore* c) {
    return c && !c->Finished() && c->TargetAlive();
}
}  // namespace

bool TweenHandleBase::IsActive() const {
    return Live(_core.Get());
}

bool TweenHandleBase::IsPlaying() const {
    TweenCore* c = _core.Get();
    if (!Live(c)) {
        return false;
    }
    // A pause anywhere up the chain stops a nested tween, while IsPaused reports only the tween's
    // own flag.
    for (const TweenCore* t = c; t != nullptr; t = t->parent) {
        if (t->paused) {
            return false;
        }
    }
    return true;
}

bool TweenHandleBase::IsPaused() const {
    TweenCore* c = _core.Get();
    return Live(c) && c->paused;
}

void TweenHandleBase::Kill(bool complete) {
    if (TweenCore* c = _core.Get()) {
        if (complete) {
            c->Complete();
        }
        // Does nothing after a normal completion. It matters when a callback in Complete destroys
        // the target: Complete then returns early and leaves the state unfinished.
        c->Kill();
    }
}

void TweenHandleBase::Complete() {
    if (TweenCore* c = _core.Get()) {
        c->Complete();
    }
}

void TweenHandleBase::Pause() {
    if (TweenCore* c = _core.Get()) {
        c->paused = true;
    }
}

void TweenHandleBase::Play() {
    if (TweenCore* c = _core.Get()) {
        c->paused = false;
    }
}

double TweenHandleBase::Elapsed() const {
    TweenCore* c = _core.Get();
    return c ? c->position : 0.0;
}

UntilAwaiter TweenHandleBase::WaitForEnd() const {
    // The lambda holds its own weak copy, so it outlives this handle without keeping the tween
    // alive. Being killed or losing the target ends the wait as well.
    return Until([core = _core] { return !Live(core.Get()); });
}

void TweenHandleBase::DoSetEase(Ease ease) {
    if (TweenCore* c = _core.Get()) {
        if (static_cast<int>(ease) < 0 || ease >= Ease::Count) {
            Log::Error(Format("Tween: ease {0} is not a known curve; using Linear", static_cast<int>(ease)));
            ease = Ease::Linear;
        }
        c->ease = ease;
        // A custom curve takes precedence in EaseAt, so leaving it set would hide the new ease.
        c->customEase = nullptr;
    }
}

void TweenHandleBase::DoSetEase(std::function<float(float)> curve) {
    if (TweenCore* c = _core.Get()) {
        if (!curve) {
            Log::Error("Tween: an empty easing curve was given; keeping the current ease");
            return;
        }
        c->customEase = std::move(curve);
    }
}

void TweenHandleBase::DoSetDelay(float seconds) {
    if (TweenCore* c = _core.Get()) {
        // Written as a negated comparison so that NaN, which fails every comparison, is caught as
        // well.
        if (!(seconds >= 0) || !std::isfinite(seconds)) {
            Log::Error(Format("Tween: delay {0} is not valid; using 0", seconds));
            seconds = 0;
        }
        c->delay = seconds;
    }
}

void TweenHandleBase::DoSetLoops(int loops, LoopType type) {
    TweenCore* c = _core.Get();
    if (!c) {
        return;
    }
    if (loops == 0 || loops < kLoopForever) {
        Log::Error(Format("Tween: loop count {0} is not valid; playing once", loops));
        loops = 1;
    }
    // An endless child would never complete, while its parent's timeline has room for just one
    // loop of it.
    if (loops == kLoopForever && c->nested) {
        Log::Error("Tween: a tween inside a sequence cannot loop forever; playing once");
        loops = 1;
    }
    // A sequence renders by moving a cursor forward through its entries and ignores the loop
    // number, so it has no way to run backwards.
    if (type == LoopType::Yoyo && c->IsSequence()) {
        Log::Warning("Tween: a sequence cannot play back and forth; it restarts each loop");
        type = LoopType::Restart;
    }
    c->loops = loops;
    c->loopType = type;
}

void TweenHandleBase::DoSetRelative(bool relative) {
    if (TweenCore* c = _core.Get()) {
        c->relative = relative;
    }
}

void TweenHandleBase::DoSetClock(TweenClock clock) {
    if (TweenCore* c = _core.Get()) {
        c->clock = clock;
        if (c->manager) {
            // The old stamp was read from the previous clock; without a fresh reading, the
            // difference between the two clocks could pass for elapsed time.
            c->stamp = c->manager->Now(clock);
        }
    }
}

// An empty handle clears the target, and the tween then lives until it completes or is killed.
void TweenHandleBase::DoSetTarget(Weak<Lifetime> target) {
    if (TweenCore* c = _core.Get()) {
        // A handle that once pointed at something counts as a target even if that is already gone.
        c->hasTarget = target.HasTarget();
        c->target = std::move(target);
    }
}

// Replaces any earlier callback, as the other three setters do. Set after the tween has started,
// it is not raised.
void TweenHandleBase::DoOnStart(Delegate<void()> cb) {
    if (TweenCore* c = _core.Get()) {
        c->onStart = std::move(cb);
    }
}

void TweenHandleBase::DoOnUpdate(Delegate<void()> cb) {
    if (TweenCore* c = _core.Get()) {
        c->onUpdate = std::move(cb);
    }
}

void TweenHandleBase::DoOnStepComplete(Delegate<void()> cb) {
    if (TweenCore* c = _core.Get()) {
        c->onStepComplete = std::move(cb);
    }
}

void TweenHandleBase::DoOnComplete(Delegate<void()> cb) {
    if (TweenCore* c = _core.Get()) {
        c->onComplete = std::move(cb);
    }
}

// Makes all its checks before changing the child, so a refused tween keeps its settings and stays
// outside the sequence. The cast is unchecked: a SequenceHandle must refer to a SequenceCore.
bool SequenceHandle::Adopt(const TweenHandleBase& tween, const char* operation) {
    auto seq = static_cast<SequenceCore*>(_core.Get());
    if (!seq || seq->Finished()) {
        Log::Error(Format("Tween: {0} on a sequence that is no longer active", operation));
        return false;
    }
    TweenCore* child = tween.Core().Get();
    if (!child || child->Finished()) {
        Log::Error(Format("Tween: {0} with a tween that is no longer active", operation));
        return false;
    }
    // A cycle would make the sequences own each other and send recursive calls such as Contains
    // round without end.
    if (child == seq || (child->IsSequence() && static_cast<SequenceCore&>(*child).Contains(seq))) {
        Log::Error(Format("Tween: {0} would put a sequence inside itself", operation));
        return false;
    }
    if (child->nested) {
        Log::Error(Format("Tween: {0} with a tween that is already in a sequence", operation));
        return false;
    }
    if (child->loops == kLoopForever) {
        Log::Error("Tween: a tween inside a sequence cannot loop forever; playing once");
        child->loops = 1;
    }
    child->nested = true;
    child->parent = seq;
    // Elapsed reads 0 until the timeline reaches the child, whatever time it had counted on its
    // own.
    child->position = 0;
    return true;
}

SequenceHandle& SequenceHandle::Append(const TweenHandleBase& tween) {
    if (Adopt(tween, "Append")) {
        auto seq = static_cast<SequenceCore*>(_core.Get());
        // Read before Place, which moves the end: at length 2, a 1-second tween with a 0.5 delay
        // starts at 2 and makes the length 3.5. Set a child's delay and loops before adding it, as
        // its length is measured here.
        double start = seq->Length();
        seq->Place(tween.Core()->shared_from_this(), start);
        seq->lastStart = start;
    }
    return *this;
}

// Leaves `lastStart` alone, so several joins in a row all start together with the last appended
// entry.
SequenceHandle& SequenceHandle::Join(const TweenHandleBase& tween) {
    if (Adopt(tween, "Join")) {
        auto seq = static_cast<SequenceCore*>(_core.Get());
        seq->Place(tween.Core()->shared_from_this(), seq->lastStart);
    }
    return *this;
}

// May overlap other entries or leave a gap: at length 2, a 1-second tween inserted at 5 makes the
// length 6. A following Join still goes by the last Append, not by this entry.
SequenceHandle& SequenceHandle::Insert(float time, const TweenHandleBase& tween) {
    if (!(time >= 0) || !std::isfinite(time)) {
        Log::Error(Format("Tween: Insert at {0} s is not valid; inserting at 0", time));
        time = 0;
    }
    if (Adopt(tween, "Insert")) {
        auto seq = static_cast<SequenceCore*>(_core.Get());
        seq->Place(tween.Core()->shared_from_this(), time);
    }
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    auto seq = static_cast<SequenceCore*>(_core.Get());
    if (!seq || seq->Finished()) {
        Log::Error("Tween: AppendInterval on a sequence that is no longer active");
        return *this;
    }
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Error(Format("Tween: interval {0} is not valid; ignored", seconds));
        return *this;
    }
    // Adds no entry, only length, so the next Append starts later while a Join still lines up with
    // the entry before the interval.
    seq->Extend(seq->Length() + seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(Delegate<void()> callback) {
    auto seq = static_cast<SequenceCore*>(_core.Get());
    if (!seq || seq->Finished()) {
        Log::Error("Tween: AppendCallback on a sequence that is no longer active");
        return *this;
    }
    // Callbacks appended one after another share the same time and run in the order they were
    // added, since Place puts equal starts in insertion order.
    double at = seq->Length();
    PlaceCallback(*seq, at, std::move(callback));
    seq->lastStart = at;
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float time, Delegate<void()> callback) {
    auto seq = static_cast<SequenceCore*>(_core.Get());
    if (!seq || seq->Finished()) {
        Log::Error("Tween: InsertCallback on a sequence that is no longer active");
        return *this;
    }
    if (!(time >= 0) || !std::isfinite(time)) {
        Log::Error(Format("Tween: InsertCallback at {0} s is not valid; inserting at 0", time));
        time = 0;
    }
    // A time past the current end lengthens the timeline up to the callback.
    PlaceCallback(*seq, time, std::move(callback));
    return *this;
}

// Leaves out the sequence's own delay and loop count, and is 0 once the sequence is gone.
double SequenceHandle::Duration() const {
    auto seq = static_cast<SequenceCore*>(_core.Get());
    return seq ? seq->Length() : 0.0;
}

}  // namespace engine
