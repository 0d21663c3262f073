/*
 * Advances a runtime's top-level tweens on the loop's Tick and serves bulk kills and queries. A
 * tween carries a stamp, the reading of its own clock at its last update, and Update turns the
 * time since then into a step forward. A tween marked nested may stay in the list until Update's
 * closing erase, so the other walks skip it by its flag.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>

#include "engine/scene/runtime.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace {
// A finished tween ends the search at once, so a finished sequence hides its entries. A sequence
// whose own target does not match is still searched, recursively, since entries have targets of
// their own.
bool HasMatching(const TweenCore& t, const Lifetime* target) {
    if (t.Finished()) {
        return false;
    }
    if (t.Matches(target) && t.TargetAlive()) {
        return true;
    }
    if (t.IsSequence()) {
        for (const auto& e : static_cast<const SequenceCore&>(t).Entries()) {
            if (HasMatching(*e.tween, target)) {
                return true;
            }
        }
    }
    return false;
}
}  // namespace

TweenManager::TweenManager(Runtime& runtime) : _runtime(runtime) {
    // Made after the runtime hooked its own Tick work: components tick first.
    runtime.Loop().Stage(FrameStage::Tick).Subscribe(Delegate<void()>::Bind<&TweenManager::Update>(this));
}

TweenManager::~TweenManager() = default;

double TweenManager::Now(TweenClock clock) const {
    const Clock& c = _runtime.GetClock();
    return clock == TweenClock::Real ? c.RealTime() : c.GameTime();
}

void TweenManager::Add(const std::shared_ptr<TweenCore>& tween) {
    tween->manager = this;
    // The stamp starts at the present time, so the first update counts from here: added at 2.0 and
    // updated at 2.016, the tween advances by 0.016.
    tween->stamp = Now(tween->clock);
    _tweens.push_back(tween);
}

void TweenManager::Update() {
    const Clock& c = _runtime.GetClock();
    const double game = c.GameTime();
    const double real = c.RealTime();
    // Tweens made by callbacks during this walk wait for the next update.
    const std::size_t n = _tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A callback may add tweens and make the vector reallocate. That moves the shared pointers
        // but not the tweens they own, so this raw pointer stays good.
        TweenCore* t = _tweens[i].get();
        if (t->nested || t->Finished()) {
            continue;
        }
        double now = t->clock == TweenClock::Real ? real : game;
        double dt = now - t->stamp;
        // The stamp moves on before the pause check, so paused time is thrown away and a tween
        // resumed after 5 s does not jump.
        t->stamp = now;
        if (t->paused) {
            continue;
        }
        // A clock that went backwards gives a step of 0, not a rewind.
        t->AdvanceTo(t->position + (dt > 0 ? dt : 0));
    }
    // Erasing waits until the walk is over, because doing it inside would shift the indexes.
    _tweens.erase(
        std::remove_if(_tweens.begin(), _tweens.end(),
                       [](const std::shared_ptr<TweenCore>& t) { return t->nested || t->Finished(); }),
        _tweens.end());
}

int TweenManager::KillAll(const Lifetime* target, bool complete) {
    if (target == nullptr) {
        return 0;
    }
    int n = 0;
    // By index: completing a tween may add new ones.
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        // A copy, not a reference: growth of the vector during a callback would leave a reference
        // dangling.
        std::shared_ptr<TweenCore> t = _tweens[i];
        if (!t->nested) {
            n += t->KillMatching(target, complete);
        }
    }
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    // The size is read again on each pass, so tweens added while one completes are killed too. A
    // sequence adds one to the count here.
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        std::shared_ptr<TweenCore> t = _tweens[i];
        if (t->nested || t->Finished()) {
            continue;
        }
        if (complete) {
            t->Complete();
        }
        t->Kill();
        ++n;
    }
    return n;
}

bool TweenManager::IsTweening(const Lifetime* target) const {
    if (target == nullptr) {
        return false;
    }
    return std::any_of(_tweens.begin(), _tweens.end(), [target](const std::shared_ptr<TweenCore>& t) {
        return !t->nested && HasMatching(*t, target);
    });
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) {
        // A tween with a destroyed target can stay listed until an update, so the target is
        // checked here as well.
        return !t->nested && !t->Finished() && t->TargetAlive();
    }));
}

}  // namespace engine
