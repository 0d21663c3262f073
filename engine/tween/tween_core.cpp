/*
 * Turns a time into values and callbacks for one tween or a timeline of tweens. AdvanceTo takes an
 * absolute time, waits out the delay, starts the tween, plays the end of loops crossed since the
 * last call and renders the current one; a sequence renders by calling AdvanceTo on its entries
 * with times local to them. Getters, setters and callbacks may kill the tween or destroy its
 * target, so Alive() is checked after them and the work stops when it is false. Finished tweens
 * ignore further advances; Rewind makes a completed one playable again for its parent's next loop.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/log.h"
#include "engine/base/math.h"

namespace engine {

namespace {
// A huge step over a tiny looping tween catches up at most this many loops one by one; the rest are
// skipped (values depend only on the loop number, so nothing jumps).
constexpr long long kMaxLoopCatchUp = 1000;
// Far below the limit of long long and still exact in a double.
constexpr double kMaxLoopIndex = 1e15;
}  // namespace

// A delay of 0.5 with three loops of 2 seconds gives 6.5; with endless loops it gives 2.5.
double TweenCore::TotalDuration() const {
    double loop = LoopDuration();
    int n = loops < 1 ? 1 : loops;
    return delay + loop * n;
}

float TweenCore::EaseAt(float fraction) const {
    if (customEase) {
        return customEase(fraction);
    }
    return Evaluate(ease, fraction);
}

void TweenCore::Fail(const char* what) {
    Log::Exception(std::string("Tween: ") + what);
    Kill();
}

// An error thrown by the callback is logged and the tween goes on, whereas one thrown by a getter,
// setter or easing curve reaches Fail and ends it.
bool TweenCore::Raise(const Delegate<void()>& callback) {
    if (!callback) {
        return Alive();
    }
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    } catch (...) {
        Log::Exception("Tween: unknown error in a callback");
    }
    return Alive();
}

// Runs again after a Rewind, but rereads the start values only if ForgetStart cleared `captured`.
bool TweenCore::Start() {
    state = State::Playing;
    if (!captured) {
        captured = true;
        Capture();
        if (!Alive()) {
            return false;
        }
    }
    if (!startRaised) {
        startRaised = true;
        return Raise(onStart);
    }
    return true;
}

bool TweenCore::Finish() {
    // Set before the callback, so that a Kill or Complete called from inside it finds the tween
    // finished and does nothing.
    state = State::Completed;
    // Completed already: Alive() is false from here on, so check the target only.
    if (!TargetAlive()) {
        return false;
    }
    try {
        if (onComplete) {
            onComplete();
        }
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    } catch (...) {
        Log::Exception("Tween: unknown error in a callback");
    }
    return false;
}

bool TweenCore::AdvanceTo(double to) {
    if (Finished()) {
        return false;
    }
    if (!TargetAlive()) {
        Kill();
        return false;
    }
    try {
        position = to;
        if (position < delay) {
            return true;
        }
        if (state == State::Waiting && !Start()) {
            return false;
        }
        // With a delay of 0.5 and loops of 2 seconds, position 5 gives t = 4.5: loop 2, counted
        // from 0, shown at 0.5 seconds.
        double t = position - delay;
        double loopLength = LoopDuration();
        if (loopLength <= 0) {
            if (loops < 0) {
                Log::Error("Tween: a tween of no length cannot loop forever; it completes at once");
            }
            RenderLoopEnd(loops > 0 ? loops - 1 : 0);
            if (!Alive() || !Raise(onUpdate)) {
                return false;
            }
            return Finish();
        }
        // Clamped before the conversion: a tiny loop over a long step can count past any integer.
        double loopCount = std::floor(t / loopLength);
        // Landing exactly on the end counts as finished: at t = 6, three loops of 2 seconds give a
        // count of 3.
        bool finished = loops > 0 && loopCount >= static_cast<double>(loops);
        long long loopIndex = finished ? loops : static_cast<long long>(std::min(loopCount, kMaxLoopIndex));
        long long crossTo = finished ? loops : loopIndex;
        if (crossTo - completedLoops > kMaxLoopCatchUp) {
            // Leaves a single loop end to play: with 5000 due the count jumps to 4999 and
            // OnStepComplete is raised once.
            completedLoops = crossTo - 1;
        }
        while (completedLoops < crossTo) {
            RenderLoopEnd(completedLoops);
            if (!Alive()) {
                return false;
            }
            ++completedLoops;
            if (!Raise(onStepComplete)) {
                return false;
            }
            // No loop is begun after the last one, because BeginLoop would rewind a sequence's
            // children out of their completed state.
            if (!finished || completedLoops < crossTo) {
                BeginLoop(completedLoops);
                if (!Alive()) {
                    return false;
                }
            }
        }
        if (finished) {
            if (!Raise(onUpdate)) {
                return false;
            }
            return Finish();
        }
        Render(loopIndex, t - static_cast<double>(loopIndex) * loopLength);
        if (!Alive()) {
            return false;
        }
        return Raise(onUpdate);
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("unknown error in a getter or setter");
    }
    return false;
}

void TweenCore::Complete() {
    if (Finished()) {
        return;
    }
    if (!TargetAlive()) {
        Kill();
        return;
    }
    try {
        // Completing during the delay still starts the tween, so the start values are read before
        // anything is rendered from them.
        if (state == State::Waiting && !Start()) {
            return;
        }
        long long last = loops > 0 ? loops - 1 : completedLoops;
        if (IsSequence()) {
            // Children still to run do so in order, so their callbacks keep their order.
            RenderLoopEnd(completedLoops < last ? completedLoops : last);
        } else {
            RenderLoopEnd(last);
        }
        if (!Alive() || !Raise(onUpdate)) {
            return;
        }
        Finish();
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("unknown error in a getter or setter");
    }
}

void TweenCore::Kill() {
    if (!Finished()) {
        state = State::Killed;
    }
}

bool TweenCore::Matches(const Lifetime* t) const {
    return hasTarget && t != nullptr && target.Get() == t;
}

int TweenCore::KillMatching(const Lifetime* t, bool complete) {
    if (Finished() || !Matches(t)) {
        return 0;
    }
    if (complete) {
        Complete();
    }
    Kill();
    return 1;
}

// A killed child stays dead through later loops of its parent, while a completed one waits to play
// again.
void TweenCore::Rewind() {
    if (state == State::Killed) {
        return;
    }
    state = State::Waiting;
    position = 0;
    completedLoops = 0;
}

// From a start of 2, an end value of 5 gives a change of 3; taken as relative, it gives a change
// of 5 and an end of 7.
template <typename T>
void ValueTweenCore<T>::Capture() {
    _start = _getter();
    T end = relative ? _start + _endInput : _endInput;
    _change = end - _start;
}

template <typename T>
void ValueTweenCore<T>::Render(long long loop, double localTime) {
    double fraction = duration > 0 ? localTime / duration : 1.0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Odd loops run backwards: a quarter of the way in, the fraction is 0.75, and the loop ends
    // back on the start value.
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) {
        fraction = 1.0 - fraction;
    }
    double progress = EaseAt(static_cast<float>(fraction));
    // Each incremental loop adds a whole change: halfway through loop 2 with a linear ease, the
    // value is the start plus 2.5 changes.
    double whole = loopType == LoopType::Incremental ? static_cast<double>(loop) : 0.0;
    _setter(_start + _change * static_cast<float>(whole + progress));
}

template class ValueTweenCore<float>;
template class ValueTweenCore<Vector2>;
template class ValueTweenCore<Vector3>;
template class ValueTweenCore<Color>;

void SequenceCore::Place(std::shared_ptr<TweenCore> tween, double start) {
    // Uses the tween's delay and loops as they are now, so changing them after placement does not
    // lengthen the sequence.
    double end = start + tween->TotalDuration();
    auto at = std::upper_bound(_entries.begin(), _entries.end(), start,
                               [](double s, const Entry& e) { return s < e.start; });
    _entries.insert(at, Entry{std::move(tween), start});
    Extend(end);
}

bool SequenceCore::Contains(const TweenCore* t) const {
    for (const auto& e : _entries) {
        if (e.tween.get() == t ||
            (e.tween->IsSequence() && static_cast<SequenceCore&>(*e.tween).Contains(t))) {
            return true;
        }
    }
    return false;
}

void SequenceCore::Render(long long loop, double localTime) {
    (void)loop;
    // Walk from one start or end of an entry to the next, so that a long frame raises the entries' callbacks
    // in timeline order. By index: a callback may kill this sequence but never changes its entries.
    double at = _cursor;
    // With entries at 0..1 and 1..2 and a step from 0.5 to 3, the stops are 1, 2 and 3. At stop 1
    // the first entry completes before the second one starts. Each stop short of `localTime` lies
    // beyond `at`, so the walk ends.
    for (;;) {
        double next = localTime;
        for (const Entry& e : _entries) {
            if (e.tween->Finished()) {
                continue;
            }
            double end = e.start + e.tween->TotalDuration();
            if (e.start > at && e.start < next) {
                next = e.start;
            }
            if (end > at && end < next) {
                next = end;
            }
        }
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            Entry& e = _entries[i];
            if (e.start > next) {
                break;  // ordered by start
            }
            e.tween->AdvanceTo(next - e.start);
            if (!Alive()) {
                return;
            }
        }
        at = next;
        _cursor = at;
        if (next >= localTime) {
            return;
        }
    }
}

void SequenceCore::RenderLoopEnd(long long loop) {
    Render(loop, _length);
    // An entry can still be short of its end here, through rounding in the subtraction of its
    // start or a delay set after it was placed. It is pushed to its full duration so that its end
    // value and OnComplete are not lost.
    for (std::size_t i = 0; i < _entries.size() && Alive(); ++i) {
        Entry& e = _entries[i];
        if (!e.tween->Finished()) {
            e.tween->AdvanceTo(e.tween->TotalDuration());
        }
    }
}

// Children must return to waiting, since completed ones would ignore the new loop. Incremental
// loops also drop the captured values, so relative children build on where the last loop left
// them.
void SequenceCore::BeginLoop(long long loop) {
    (void)loop;
    _cursor = 0;
    for (auto& e : _entries) {
        if (loopType == LoopType::Incremental) {
            e.tween->ForgetStart();
        }
        e.tween->Rewind();
    }
}

void SequenceCore::Rewind() {
    TweenCore::Rewind();
    _cursor = 0;
    for (auto& e : _entries) {
        e.tween->Rewind();
    }
}

void SequenceCore::ForgetStart() {
    TweenCore::ForgetStart();
    for (auto& e : _entries) {
        e.tween->ForgetStart();
    }
}

void SequenceCore::Kill() {
    if (Finished()) {
        return;
    }
    TweenCore::Kill();
    for (auto& e : _entries) {
        e.tween->Kill();
    }
}

// A sequence whose own target matches counts as one kill, whatever it holds. Otherwise the
// matching children drop out and the sequence plays on.
int SequenceCore::KillMatching(const Lifetime* t, bool complete) {
    if (Finished()) {
        return 0;
    }
    if (Matches(t)) {
        if (complete) {
            Complete();
        }
        Kill();
        return 1;
    }
    int n = 0;
    for (auto& e : _entries) {
        n += e.tween->KillMatching(t, complete);
    }
    return n;
}

}  // namespace engine
