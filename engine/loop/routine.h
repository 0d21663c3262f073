#pragma once
// Resumable routines: C++20 coroutines advanced by the main loop. A routine runs its first step at once
// when started and then continues after each wait:
//
//   Routine Blink(Weak<SceneObject> target) {
//       while (target) {
//           target->SetActive(!target->ActiveSelf());
//           co_await Seconds(0.5);      // game clock
//       }
//   }
//
// Waits: NextFrame(), EndOfFrame(), Seconds(s), RealSeconds(s), Until(condition) (polled once per frame,
// checked first when the wait begins), and another routine (`co_await Child()` runs the child's first step
// at once and continues when it ends; `co_await handle` waits for an already started one).
// A routine belongs to an owner (a component); stopping the owner's routines destroys their frames.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/loop/clock.h"
#include "engine/loop/coroutine.h"

namespace engine {

class RoutineScheduler;

struct RoutineState {
    bool done = false;
    bool stopped = false;
};

// A started routine, held weakly: it never keeps the routine alive.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}
    bool IsRunning() const { return _state && !_state->done && !_state->stopped; }
    bool IsDone() const { return _state && _state->done; }
    bool IsValid() const { return _state != nullptr; }
    const std::shared_ptr<RoutineState>& State() const { return _state; }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a._state == b._state; }

  private:
    std::shared_ptr<RoutineState> _state;
};

enum class WaitKind { None, Frame, EndOfFrame, GameSeconds, RealSeconds, Until, Routine };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    std::uint64_t frame = 0;      // frame in which the wait began
    bool endOfFrameNext = false;  // began during the end-of-frame stage: wait for the next one
    double until = 0;             // seconds on the game or real clock
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> child;
};

class Routine {
  public:
    struct promise_type;
    using Handle = co::coroutine_handle<promise_type>;

    struct ChildAwaiter {
        promise_type* parent;
        Handle child;  // owned until the scheduler takes it
        RoutineHandle started;
        ChildAwaiter(promise_type* p, Handle c) : parent(p), child(c) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        ~ChildAwaiter();
        bool await_ready();
        void await_suspend(Handle h);
        void await_resume() {}
    };
    struct HandleAwaiter {
        RoutineHandle handle;
        bool await_ready() const { return !handle.IsRunning(); }
        void await_suspend(Handle h);
        void await_resume() {}
    };

    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter(this, child.Release()); }
        HandleAwaiter await_transform(const RoutineHandle& handle) { return HandleAwaiter{handle}; }
        template <typename A>
        requires(!std::is_same_v<std::remove_cvref_t<A>, RoutineHandle> &&
                 !std::is_same_v<std::remove_cvref_t<A>, Routine>) A && await_transform(A&& awaitable) {
            return std::forward<A>(awaitable);
        }

        WaitSpec wait;
        std::exception_ptr error;
        RoutineScheduler* scheduler = nullptr;
        const void* owner = nullptr;
        std::shared_ptr<RoutineState> state;
    };

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(_handle); }
    Handle Release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

  private:
    Handle _handle;
};

// Awaitables. Each records its wait in the routine's promise; the scheduler decides when to resume.
// The two per-frame waits suspend inline (below): they are what most routines wait for every frame.
struct NextFrameAwaiter {
    bool await_ready() const { return false; }
    inline void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};
struct EndOfFrameAwaiter {
    bool await_ready() const { return false; }
    inline void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};
struct SecondsAwaiter {
    double seconds;
    bool real;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const {}
};
struct UntilAwaiter {
    std::function<bool()> condition;
    bool await_ready() const { return condition == nullptr || condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}
};

inline NextFrameAwaiter NextFrame() {
    return {};
}
inline EndOfFrameAwaiter EndOfFrame() {
    return {};
}
inline SecondsAwaiter Seconds(double s) {
    return {s, false};
}
inline SecondsAwaiter RealSeconds(double s) {
    return {s, true};
}
inline UntilAwaiter Until(std::function<bool()> condition) {
    return {std::move(condition)};
}
// Keeps waiting while the condition holds.
inline UntilAwaiter While(std::function<bool()> condition) {
    return {[c = std::move(condition)] { return !c(); }};
}

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Clock& clock) : _clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine's first step at once; an invalid routine gives an empty handle.
    RoutineHandle Start(Routine routine, const void* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopAll(const void* owner);
    void StopEverything();

    // Frame stages: waits on frames, clocks, conditions and other routines; then the end-of-frame waits.
    void RunRoutineStage();
    void RunEndOfFrameStage();

    std::size_t Count() const;
    std::size_t CountOwnedBy(const void* owner) const;
    // Seconds until a waiting routine is next due on its clock: 0 when one waits for a frame (or the end of
    // one), `poll` when one polls a condition, infinity when none waits on anything but other routines.
    // For a loop with nothing else to do, which sleeps that long.
    double SecondsUntilDue(double poll) const;
    const Clock& GetClock() const { return _clock; }
    bool InEndOfFrameStage() const { return _inEndOfFrame; }

    RoutineHandle StartChild(Routine routine, Routine::promise_type& parent);
    // A routine began an end-of-frame wait (the end-of-frame stage skips its walk while none has).
    void NoteEndOfFrameWait() { _endOfFrameWaits = true; }

  private:
    // What a stage's walk reads comes first; the walk reads the routine's own frame only for the entries
    // of its stage.
    struct Entry {
        Routine::Handle handle;
        bool endOfFrame = false;  // waits for the end of the frame (noted after each step it runs)
        bool running = false;
        bool stopped = false;  // mirrors state->stopped, so resuming reads no other object
        const void* owner = nullptr;
        std::shared_ptr<RoutineState> state;
        std::shared_ptr<RoutineState> parent;
    };
    RoutineHandle StartEntry(Routine routine, const void* owner, std::shared_ptr<RoutineState> parent);
    void Resume(std::size_t index);
    void Finish(Entry& e);
    void MarkStopped(Entry& e);
    static void EndWait(WaitSpec& w);
    void DestroyEntry(Entry& e);
    void ResumeWaitersOf(const std::shared_ptr<RoutineState>& child);
    bool Ready(const WaitSpec& w) const;
    // Resumes, in start order, every waiting routine of one stage (the end-of-frame waits, or all the
    // others) whose wait `due` accepts.
    template <typename Due>
    void ResumeDue(bool endOfFrame, Due due);
    void Compact();

    const Clock& _clock;
    std::vector<Entry> _entries;    // in start order
    std::size_t _emptyEntries = 0;  // ended entries not yet removed
    int _walkDepth = 0;
    bool _inEndOfFrame = false;
    bool _endOfFrameWaits = false;  // a routine may wait for the end of the frame (set as one begins to)
};

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = WaitKind::Frame;
    p.wait.frame = p.scheduler ? p.scheduler->GetClock().FrameCount() : 0;
}

void EndOfFrameAwaiter::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = WaitKind::EndOfFrame;
    p.wait.frame = p.scheduler ? p.scheduler->GetClock().FrameCount() : 0;
    p.wait.endOfFrameNext = p.scheduler && p.scheduler->InEndOfFrameStage();
    if (p.scheduler) {
        p.scheduler->NoteEndOfFrameWait();
    }
}

}  // namespace engine
