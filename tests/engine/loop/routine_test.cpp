/*
 * Runs coroutine routines frame by frame in a test runtime and checks when their waits resume,
 * what ends a routine early and how long an idle loop may sleep. A test starts a routine on a
 * component of a scene object, steps frames or moves the clock, then reads the result.
 * StartRoutine runs the body up to its first unfinished wait before it returns, so checks can come
 * before any frame. Coroutines report through references to the test's locals, so an endless one
 * must be stopped before those locals go.
 */
#include "engine/loop/routine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

using RoutineTest = testsupport::EngineTest;

struct Host : Component {};

// Each entry joins a label with the frame count read on resuming, so a wait that ends a frame
// early or late changes the string. Both references stay in the coroutine's frame: log and clock
// must outlive the routine.
Routine Steps(std::vector<std::string>& log, const Clock& clock) {
    log.push_back("first@" + std::to_string(clock.FrameCount()));
    co_await NextFrame();
    log.push_back("frame@" + std::to_string(clock.FrameCount()));
    co_await EndOfFrame();
    log.push_back("eof@" + std::to_string(clock.FrameCount()));
    co_await Seconds(0.5);
    log.push_back("half@" + std::to_string(clock.FrameCount()));
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeAtTheirFrames) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    std::vector<std::string> log;
    StepFrames(2);  // frame count 2
    auto h = host.StartRoutine(Steps(log, Rt().GetClock()));
    EXPECT_EQ(log, (std::vector<std::string>{"first@2"}));
    StepFrame();  // frame 3: next-frame wait ends, then the end-of-frame wait of the same frame
    EXPECT_EQ(log, (std::vector<std::string>{"first@2", "frame@3", "eof@3"}));
    // 0.5 s at 60 fps: 30 frames after frame 3.
    StepFrames(29);
    // Twenty-nine steps bring the count to 32, one short of the half second's end.
    EXPECT_EQ(log.size(), 3u);
    StepFrame();
    EXPECT_EQ(log.back(), "half@33");
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(Rt().Loop().Routines().Count(), 0u);
}

TEST_F(RoutineTest, GameClockStopsInBackgroundRealClockDoesNot) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    int game = 0, real = 0;
    // The counter is a parameter, not a capture: the lambda is a temporary that dies with this
    // statement, and a resumed body would reach captures through it. Parameters live in the
    // coroutine's own frame.
    host.StartRoutine([](int& n) -> Routine {
        co_await Seconds(1);
        ++n;
    }(game));
    host.StartRoutine([](int& n) -> Routine {
        co_await RealSeconds(1);
        ++n;
    }(real));
    Driver().AdvanceSeconds(0.5);
    Driver().GoToBackground();
    Driver().PassBackgroundTime(10);
    StepFrames(5);  // no frames run in the background
    EXPECT_EQ(game + real, 0);
    Driver().ReturnToForeground();
    StepFrame();
    // Real time has passed 0.5 + 10 s and a frame, game time just 0.5 s and a frame.
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    Driver().AdvanceSeconds(0.5);
    EXPECT_EQ(game, 1);
    // Two advances of 0.5 s and the one frame after the return; the background time and the five
    // steps there add nothing.
    EXPECT_NEAR(Rt().GetClock().GameTime(), 1.0 + 1.0 / 60, 1e-6);
    EXPECT_GT(Rt().GetClock().RealTime(), 10.9);
}

TEST_F(RoutineTest, UntilIsCheckedWhenTheWaitBeginsThenOncePerFrame) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    int polls = 0;
    bool flag = true;
    bool passedAtOnce = false;
    host.StartRoutine([](bool& f, bool& out) -> Routine {
        co_await Until([&f] { return f; });
        out = true;
    }(flag, passedAtOnce));
    EXPECT_TRUE(passedAtOnce);

    flag = false;
    bool done = false;
    host.StartRoutine([](bool& f, int& p, bool& out) -> Routine {
        co_await Until([&] {
            ++p;
            return f;
        });
        out = true;
    }(flag, polls, done));
    // One poll as the wait begins, then one in each of three frames, makes 4; the fifth finds the
    // flag set and ends the wait.
    EXPECT_EQ(polls, 1);
    StepFrames(3);
    EXPECT_EQ(polls, 4);
    flag = true;
    StepFrame();
    EXPECT_TRUE(done);
    EXPECT_EQ(polls, 5);
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame();
    co_await NextFrame();
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    // Awaiting a routine not yet started runs its first step at once, so both start lines are
    // logged before StartRoutine returns. The parent goes on in the frame in which the child ends.
    co_await Child(log);
    log.push_back("parent after child");
}

TEST_F(RoutineTest, AwaitingAnotherRoutine) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    std::vector<std::string> log;
    host.StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    StepFrame();
    EXPECT_EQ(log.size(), 2u);
    StepFrame();
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));

    // Waiting for an already started routine through its handle.
    log.clear();
    auto h = host.StartRoutine(Child(log));
    host.StartRoutine([](RoutineHandle other, std::vector<std::string>& l) -> Routine {
        // The child runs on its own here, and the waiter resumes in the frame in which it ends.
        co_await other;
        l.push_back("waiter");
    }(h, log));
    StepFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "waiter"}));
}

// An end-of-frame wait resumes in the end-of-frame stage of the frame it began in, unless it began in that
// stage: then in the next frame's. Waits begun outside any routine walk must be seen too.
TEST_F(RoutineTest, EndOfFrameWaitsBegunInEveryStageResumeAtTheRightFrame) {
    struct Case {
        FrameStage stage;
        std::uint64_t resumedAt;  // frames after the one the routine started in
    };
    // Destroy expects 1 as well: that frame's end-of-frame stage is already over when it runs.
    const Case cases[] = {{FrameStage::Input, 0},    {FrameStage::Start, 0},  {FrameStage::Tick, 0},
                          {FrameStage::LateTick, 0}, {FrameStage::Render, 0}, {FrameStage::EndOfFrame, 1},
                          {FrameStage::Destroy, 1}};
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    // The handlers of all stages stay subscribed throughout; this pointer picks the one that may
    // act, and null means the case has started its routine.
    const Case* armed = nullptr;
    std::uint64_t started = 0, resumed = 0;
    for (const Case& c : cases) {
        Rt().Loop().Stage(c.stage).Subscribe([&, stage = c.stage] {
            if (armed == nullptr || armed->stage != stage) {
                return;
            }
            // Without this the case's later frames would start the routine again.
            armed = nullptr;
            started = Rt().GetClock().FrameCount();
            host.StartRoutine([](const Clock& clock, std::uint64_t& at) -> Routine {
                co_await EndOfFrame();
                at = clock.FrameCount();
            }(Rt().GetClock(), resumed));
        });
    }
    for (const Case& c : cases) {
        armed = &c;
        // Frame counts are at least 1 by the time a routine starts, so a wait that never resumes
        // leaves 0 and fails the comparison.
        resumed = 0;
        StepFrames(3);
        EXPECT_EQ(resumed, started + c.resumedAt) << "begun in stage " << static_cast<int>(c.stage);
    }
}

// A routine that waits for the end of the frame every frame, and one that then waits a frame, keep their
// pace while others come and go.
TEST_F(RoutineTest, EveryFrameWaitsKeepTheirPaceWhileOthersEnd) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    int eof = 0, frames = 0, shortLived = 0;
    host.StartRoutine([](int& n) -> Routine {
        for (;;) {
            co_await EndOfFrame();
            ++n;
        }
    }(eof));
    host.StartRoutine([](int& n) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++n;
        }
    }(frames));
    // Each pass adds a routine that ends in that pass's frame, so the scheduler's set keeps
    // changing around the two endless ones.
    for (int i = 0; i < 5; ++i) {
        host.StartRoutine([](int& n) -> Routine {
            co_await NextFrame();
            ++n;
        }(shortLived));
        StepFrame();
    }
    EXPECT_EQ(eof, 5);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(shortLived, 5);
    EXPECT_EQ(Rt().Loop().Routines().Count(), 2u);
    host.StopAllRoutines();
}

// As a local of an endless coroutine it tells when the suspended frame is destroyed, since the
// loop never reaches the end of its scope.
struct Guarded {
    bool* destroyed;
    ~Guarded() { *destroyed = true; }
};

// The count rises before the wait, so it is 1 at the start and N + 1 after N frames.
Routine Forever(int& ticks, bool& localsDestroyed) {
    Guarded g{&localsDestroyed};
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, StopsWhenOwnerIsDestroyedOrDeactivated) {
    auto& obj = SceneObject::Create("owner");
    auto& host = obj.AddComponent<Host>();
    int ticks = 0;
    bool destroyed = false;
    host.StartRoutine(Forever(ticks, destroyed));
    StepFrames(3);
    EXPECT_EQ(ticks, 4);
    obj.SetActive(false);
    // Deactivating destroys the suspended coroutine during the call, not at the next frame.
    EXPECT_TRUE(destroyed);
    StepFrames(3);
    EXPECT_EQ(ticks, 4);

    obj.SetActive(true);
    destroyed = false;
    auto child = Rt().Loop().Routines().Count();
    EXPECT_EQ(child, 0u);
    host.StartRoutine(Forever(ticks, destroyed));
    SceneObject::Destroy(&obj);
    EXPECT_TRUE(destroyed);
    StepFrames(2);
    EXPECT_EQ(Rt().Loop().Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerEndsSafely) {
    auto& obj = SceneObject::Create("owner");
    auto& host = obj.AddComponent<Host>();
    bool after = false;
    host.StartRoutine([](SceneObject* o, bool& a) -> Routine {
        co_await NextFrame();
        SceneObject::Destroy(o);
        // The routine is running when its owner goes, so it continues up to this wait; it is then
        // dropped and never resumed.
        co_await NextFrame();
        a = true;
    }(&obj, after));
    StepFrames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(Rt().Loop().Routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineWhoseOwnerWentStartsNoChild) {
    auto& obj = SceneObject::Create("owner");
    auto& host = obj.AddComponent<Host>();
    int childSteps = 0;
    host.StartRoutine([](SceneObject* o, int& steps) -> Routine {
        co_await NextFrame();
        SceneObject::Destroy(o);
        // The child would outlive its owner, which is freed at the end of this frame.
        co_await [](int& s) -> Routine {
            ++s;
            co_await NextFrame();
            ++s;
        }(steps);
    }(&obj, childSteps));
    StepFrames(3);
    // An awaited child normally takes its first step at once, so 0 shows that it never began, not
    // that it was stopped later.
    EXPECT_EQ(childSteps, 0);
    EXPECT_EQ(Rt().Loop().Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStartRoutines) {
    auto& obj = SceneObject::Create("sleeping");
    obj.SetActive(false);
    auto& host = obj.AddComponent<Host>();
    int ticks = 0;
    bool destroyed = false;
    // Calling Forever just creates the coroutine; its body waits for the start. A refused start
    // therefore leaves ticks at 0.
    auto h = host.StartRoutine(Forever(ticks, destroyed));
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(Logs().Lines(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, AnErrorInARoutineIsLoggedAndEndsOnlyThatRoutine) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    host.StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    int ticks = 0;
    bool destroyed = false;
    host.StartRoutine(Forever(ticks, destroyed));
    StepFrames(2);
    EXPECT_TRUE(Logs().Contains("boom"));
    // One tick at the start and one in each of two frames: the throw in the first of them did not
    // disturb this routine.
    EXPECT_EQ(ticks, 3);
    host.StopAllRoutines();  // its locals refer to this test's stack
    EXPECT_TRUE(destroyed);
}

// What an idle loop may sleep for: the nearest clock wait, a condition's polling, nothing while one waits
// for a frame.
TEST_F(RoutineTest, TheNextDueWaitIsTheNearestClockWaitOrNowForAFrameWait) {
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    RoutineScheduler& routines = Rt().Loop().Routines();
    const double poll = 0.1;
    EXPECT_EQ(routines.SecondsUntilDue(poll), std::numeric_limits<double>::infinity()) << "none";
    bool go = false;
    auto waitFor = [](double s, bool real) -> Routine {
        if (real) {
            co_await RealSeconds(s);
        } else {
            co_await Seconds(s);
        }
    };
    host.StartRoutine(waitFor(2.0, false));
    EXPECT_NEAR(routines.SecondsUntilDue(poll), 2.0, 1e-9);
    host.StartRoutine(waitFor(1.5, true));
    EXPECT_NEAR(routines.SecondsUntilDue(poll), 1.5, 1e-9);
    Driver().AdvanceSeconds(1.0);
    // The 1.5 s real wait has 0.5 s left and the 2 s game wait 1 s; the smaller counts.
    EXPECT_NEAR(routines.SecondsUntilDue(poll), 0.5, 1e-6) << "counted from now";
    auto waiting = host.StartRoutine([](bool& g) -> Routine { co_await Until([&g] { return g; }); }(go));
    EXPECT_EQ(routines.SecondsUntilDue(poll), poll) << "a condition is polled";
    auto parent = host.StartRoutine([](RoutineHandle child) -> Routine { co_await child; }(waiting));
    EXPECT_EQ(routines.SecondsUntilDue(poll), poll) << "a routine waiting for another adds nothing";
    auto framed = host.StartRoutine([]() -> Routine {
        for (;;) {
            co_await NextFrame();
        }
    }());
    EXPECT_EQ(routines.SecondsUntilDue(poll), 0.0) << "a frame wait is due at the next frame";
    routines.Stop(framed);
    go = true;
    StepFrame();
    EXPECT_TRUE(parent.IsDone());
    // The condition and the routine waiting on it ended in that frame. The real-clock wait is now
    // the nearest, shorter by one frame: about 0.483 s.
    EXPECT_NEAR(routines.SecondsUntilDue(poll), 0.5 - 1.0 / 60, 1e-6);
}

}  // namespace
}  // namespace engine
