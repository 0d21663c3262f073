#include "engine/loop/routine.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/base/log.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // seconds; absorbs the drift of summed fixed steps
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = o._handle;
        o._handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        _handle.destroy();
    }
}

Routine::ChildAwaiter::~ChildAwaiter() {
    if (child) {
        child.destroy();
    }
}

bool Routine::ChildAwaiter::await_ready() {
    if (parent->scheduler == nullptr || !child) {
        return true;
    }
    if (parent->state && parent->state->stopped) {
        // Stopped while running (its owner went): suspend so the scheduler ends it; the child never starts,
        // or it would run on after its owner is freed.
        return false;
    }
    Handle h = child;
    child = {};
    started = parent->scheduler->StartChild(Routine(h), *parent);
    return !started.IsRunning();
}

void Routine::ChildAwaiter::await_suspend(Handle h) {
    auto& w = h.promise().wait;
    w.kind = WaitKind::Routine;
    w.child = started.State();
}

void Routine::HandleAwaiter::await_suspend(Handle h) {
    auto& w = h.promise().wait;
    w.kind = WaitKind::Routine;
    w.child = handle.State();
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = real ? WaitKind::RealSeconds : WaitKind::GameSeconds;
    if (p.scheduler) {
        const Clock& c = p.scheduler->GetClock();
        p.wait.frame = c.FrameCount();
        p.wait.until = (real ? c.RealTime() : c.GameTime()) + seconds;
    }
}

void UntilAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait.kind = WaitKind::Until;
    p.wait.condition = std::move(condition);
    p.wait.frame = p.scheduler ? p.scheduler->GetClock().FrameCount() : 0;
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
    return StartEntry(std::move(routine), owner, nullptr);
}

RoutineHandle RoutineScheduler::StartChild(Routine routine, Routine::promise_type& parent) {
    return StartEntry(std::move(routine), parent.owner, parent.state);
}

RoutineHandle RoutineScheduler::StartEntry(Routine routine, const void* owner,
                                           std::shared_ptr<RoutineState> parent) {
    if (!routine.IsValid()) {
        return {};
    }
    Entry& e = _entries.emplace_back();
    e.handle = routine.Release();
    e.owner = owner;
    e.state = std::make_shared<RoutineState>();
    e.parent = std::move(parent);
    auto& p = e.handle.promise();
    p.scheduler = this;
    p.owner = owner;
    p.state = e.state;
    RoutineHandle h(e.state);
    Resume(_entries.size() - 1);
    return h;
}

void RoutineScheduler::Resume(std::size_t index) {
    if (!_entries[index].handle || _entries[index].running) {
        return;
    }
    // Entries are never removed while a walk or a resume is on the stack, so `index` stays the routine's;
    // the routine may start others, which may move the entries, so the entry is looked up again after.
    ++_walkDepth;
    _entries[index].running = true;
    Routine::Handle h = _entries[index].handle;
    h.resume();
    Entry& e = _entries[index];
    e.running = false;
    // A routine begins its waits only while it runs, and it runs only here: its wait is known now.
    e.endOfFrame = h.promise().wait.kind == WaitKind::EndOfFrame;
    if (e.stopped) {
        DestroyEntry(e);
    } else if (h.done()) {
        Finish(e);
    }
    --_walkDepth;
}

void RoutineScheduler::Finish(Entry& e) {
    auto error = e.handle.promise().error;
    auto state = e.state;
    DestroyEntry(e);
    state->done = true;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            Log::Exception(ex.what());
        } catch (...) {
            Log::Exception("Unknown error in a routine");
        }
    }
    ResumeWaitersOf(state);
}

void RoutineScheduler::DestroyEntry(Entry& e) {
    if (e.handle) {
        auto h = e.handle;
        e.handle = {};
        e.owner = nullptr;
        ++_emptyEntries;
        h.destroy();
    }
}

void RoutineScheduler::ResumeWaitersOf(const std::shared_ptr<RoutineState>& child) {
    ++_walkDepth;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& w = _entries[i];
        if (w.handle && !w.running && w.handle.promise().wait.kind == WaitKind::Routine &&
            w.handle.promise().wait.child == child) {
            EndWait(w.handle.promise().wait);
            Resume(i);
        }
    }
    --_walkDepth;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.IsValid()) {
        return;
    }
    auto target = handle.State();
    ++_walkDepth;  // entries stay in place until the outermost stop is done
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.state == target && e.handle) {
            MarkStopped(e);
            if (!e.running) {
                DestroyEntry(e);
            }
            // Routines it was awaiting stop with it.
            for (std::size_t j = 0; j < _entries.size(); ++j) {
                if (_entries[j].parent == target && _entries[j].handle) {
                    Stop(RoutineHandle(_entries[j].state));
                }
            }
            break;
        }
    }
    --_walkDepth;
    Compact();
}

void RoutineScheduler::StopAll(const void* owner) {
    if (owner == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.handle && e.owner == owner) {
            MarkStopped(e);
            if (!e.running) {
                DestroyEntry(e);
            }
        }
    }
    Compact();
}

void RoutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.handle) {
            MarkStopped(e);
            if (!e.running) {
                DestroyEntry(e);
            }
        }
    }
    Compact();
}

bool RoutineScheduler::Ready(const WaitSpec& w) const {
    std::uint64_t frame = _clock.FrameCount();
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            return frame > w.frame;
        case WaitKind::EndOfFrame:
            return false;
        case WaitKind::GameSeconds:
            return frame > w.frame && _clock.GameTime() + kTimeEpsilon >= w.until;
        case WaitKind::RealSeconds:
            return frame > w.frame && _clock.RealTime() + kTimeEpsilon >= w.until;
        case WaitKind::Until:
            return frame > w.frame && (!w.condition || w.condition());
        case WaitKind::Routine:
            return !w.child || w.child->done || w.child->stopped;
    }
    return true;
}

template <typename Due>
void RoutineScheduler::ResumeDue(bool endOfFrame, Due due) {
    Compact();
    ++_walkDepth;
    // Routines started during the walk ran their first step already; they wait for the next one.
    std::size_t n = _entries.size();
    for (std::size_t i = 0; i < n && i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.endOfFrame != endOfFrame || !e.handle || e.running) {
            continue;
        }
        WaitSpec& w = e.handle.promise().wait;
        if (due(w)) {
            EndWait(w);
            Resume(i);
        }
    }
    --_walkDepth;
    Compact();
}

void RoutineScheduler::MarkStopped(Entry& e) {
    e.state->stopped = true;
    e.stopped = true;
}

void RoutineScheduler::EndWait(WaitSpec& w) {
    // Only the parts a wait set are cleared: most waits set a kind and a frame, and resetting the whole
    // record (a function and a shared state) for each would cost more than the resumption itself.
    if (w.kind == WaitKind::Until) {
        w.condition = nullptr;
    } else if (w.kind == WaitKind::Routine) {
        w.child.reset();
    }
    w.kind = WaitKind::None;
}

void RoutineScheduler::RunRoutineStage() {
    const std::uint64_t frame = _clock.FrameCount();
    // A frame wait, the commonest, is decided here without the general check.
    ResumeDue(false, [this, frame](const WaitSpec& w) {
        return w.kind == WaitKind::Frame ? frame > w.frame : Ready(w);
    });
}

void RoutineScheduler::RunEndOfFrameStage() {
    if (!_endOfFrameWaits) {
        return;  // no routine began an end-of-frame wait since the last time none was waiting
    }
    _endOfFrameWaits = false;
    _inEndOfFrame = true;
    const std::uint64_t frame = _clock.FrameCount();
    ResumeDue(true, [frame](const WaitSpec& w) { return w.frame < frame || !w.endOfFrameNext; });
    _inEndOfFrame = false;
}

void RoutineScheduler::Compact() {
    if (_walkDepth > 0 || _emptyEntries == 0) {
        return;
    }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.handle; }),
                   _entries.end());
    _emptyEntries = 0;
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.handle != nullptr; }));
}

std::size_t RoutineScheduler::CountOwnedBy(const void* owner) const {
    return static_cast<std::size_t>(std::count_if(
        _entries.begin(), _entries.end(), [&](const Entry& e) { return e.handle && e.owner == owner; }));
}

double RoutineScheduler::SecondsUntilDue(double poll) const {
    double due = std::numeric_limits<double>::infinity();
    for (const Entry& e : _entries) {
        if (!e.handle || e.stopped) {
            continue;
        }
        if (e.running || e.endOfFrame) {
            return 0;
        }
        const WaitSpec& w = e.handle.promise().wait;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::Frame:
            case WaitKind::EndOfFrame:
                return 0;
            case WaitKind::GameSeconds:
                due = std::min(due, std::max(0.0, w.until - _clock.GameTime()));
                break;
            case WaitKind::RealSeconds:
                due = std::min(due, std::max(0.0, w.until - _clock.RealTime()));
                break;
            case WaitKind::Until:
                due = std::min(due, poll);
                break;
            case WaitKind::Routine:
                break;  // the child's own wait counts
        }
    }
    return due;
}

}  // namespace engine
