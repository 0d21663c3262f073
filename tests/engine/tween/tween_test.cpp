/*
 * Drives single tweens frame by frame on a simulated clock and checks the values they write, the
 * callbacks they fire and the moment their handles go inactive. A tween is set up through chained
 * calls on its handle, then advanced by the tween manager as the test steps frames, reading and
 * writing its target through a transform or through a getter and setter. Several tests end a tween
 * early, by kill, by completion, by destroying its target or by an exception, and then step
 * further frames to show that nothing fires afterwards. The last test uses runtimes of its own to
 * show that tweens do not outlive the runtime they were made in.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/tween/tween_manager.h"
#include "support/engine_fixture.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Tween;
using engine::TweenHandle;
using engine::Vector3;

class TweenTest : public testsupport::EngineTest {
  protected:
    TweenTest() {
        // Frames of a quarter second keep the clock exact.
        Driver().SetFrameSeconds(0.25);
    }
    SceneObject& Make(const char* name = "Marker") { return SceneObject::Create(name); }
    float X(SceneObject& o) const { return o.GetTransform().Position().x; }
};

TEST_F(TweenTest, MovesOverItsDurationAndCompletesOnce) {
    SceneObject& o = Make();
    int completed = 0;
    TweenHandle h =
        Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        StepFrame();
        seen.push_back(X(o));
    }
    // Quarter steps of a linear move to 10 are exact in a float, so the values can be compared
    // without a tolerance.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 5, 7.5f, 10}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
    // Runs past the end to catch a completion that fires twice or a value that keeps moving.
    StepFrames(4);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(X(o), 10);
}

TEST_F(TweenTest, TransformConveniencesDriveWorldOrLocalValues) {
    SceneObject& parent = Make("Parent");
    // The parent is shifted and turned so that world and local values differ. A tween that mixed
    // them up would miss its expected numbers: a child at local 0 starts at world x 100 and world
    // rotation 90.
    parent.GetTransform().SetLocalPosition({100, 0, 0});
    parent.GetTransform().SetLocalRotation(90);
    // One tween to try: make starts it with a length of 1 s, read fetches the value it drives, and
    // half and end are what read must give after 0.5 s and 1 s. The world rotation, for example,
    // goes from the inherited 90 to 270 and passes 180.
    struct Case {
        const char* name;
        std::function<TweenHandle(engine::Transform&)> make;
        std::function<float(engine::Transform&)> read;
        float half;
        float end;
    };
    const Case cases[] = {
        {"Move (world x)",
         [](auto& t) {
             return Tween::Move(t, {110, 0, 0}, 1);
         },
         [](auto& t) { return t.Position().x; }, 105, 110},
        {"MoveLocal (local y)",
         [](auto& t) {
             return Tween::MoveLocal(t, {0, 8, 0}, 1);
         },
         [](auto& t) { return t.LocalPosition().y; }, 4, 8},
        {"Rotate (world degrees)", [](auto& t) { return Tween::Rotate(t, 270, 1); },
         [](auto& t) { return t.Rotation(); }, 180, 270},
        {"RotateLocal", [](auto& t) { return Tween::RotateLocal(t, -90, 1); },
         [](auto& t) { return t.LocalRotation(); }, -45, -90},
        {"Scale (vector)",
         [](auto& t) {
             return Tween::Scale(t, Vector3{3, 1, 1}, 1);
         },
         [](auto& t) { return t.LocalScale().x; }, 2, 3},
        {"Scale (uniform)", [](auto& t) { return Tween::Scale(t, 0.0f, 1); },
         [](auto& t) { return t.LocalScale().y; }, 0.5f, 0},
    };
    Driver().SetFrameSeconds(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh child per case starts from untouched local values, so no case depends on what
        // the one before it left.
        SceneObject& child = parent.CreateChild("Child");
        engine::Transform& t = child.GetTransform();
        c.make(t).SetEase(Ease::Linear);
        StepFrame();
        EXPECT_NEAR(c.read(t), c.half, 1e-3f);
        StepFrame();
        EXPECT_NEAR(c.read(t), c.end, 1e-3f);
        SceneObject::Destroy(&child);
    }
}

TEST_F(TweenTest, UsesOutQuadUnlessAnotherEaseIsSet) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    Tween::Move(a.GetTransform(), {10, 0, 0}, 1);
    Tween::Move(b.GetTransform(), {10, 0, 0}, 1).SetEase([](float t) { return t * t * t; });
    StepFrames(2);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, while the custom cubic gives 0.125. The two
    // results cannot be confused with each other or with a linear 5.
    EXPECT_FLOAT_EQ(X(a), 7.5f);
    EXPECT_FLOAT_EQ(X(b), 1.25f);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
    SceneObject& o = Make();
    int starts = 0;
    Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
        ++starts;
    });
    StepFrame();
    EXPECT_FLOAT_EQ(X(o), 0);
    EXPECT_EQ(starts, 0);
    o.GetTransform().SetPosition({4, 0, 0});  // moved by someone else during the delay
    StepFrame();                              // 0.5 s: starts here
    EXPECT_EQ(starts, 1);
    // The start callback fires on the frame that ends the delay, but no tween time has passed yet,
    // so x is still where it was put.
    EXPECT_FLOAT_EQ(X(o), 4);
    StepFrames(2);
    // Half way from 4 to 10. A start value read at creation would have been 0 and given 5.
    EXPECT_FLOAT_EQ(X(o), 7);
    StepFrames(2);
    EXPECT_FLOAT_EQ(X(o), 10);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, IncrementalForeverLoopTurnsOnWithoutAJerk) {
    SceneObject& wheel = Make("Wheel");
    int loops = 0;
    TweenHandle h = Tween::Rotate(wheel.GetTransform(), -360, 1)
                        .SetRelative()
                        .SetEase(Ease::Linear)
                        .SetLoops(engine::kLoopForever, LoopType::Incremental)
                        .OnStepComplete([&] { ++loops; });
    // Frames that do not divide the loop: the overshoot must carry into the next turn.
    Driver().SetFrameSeconds(0.3);
    double t = 0;
    for (int i = 0; i < 40; ++i) {
        StepFrame();
        t += 0.3;
        // The angle is compared without wrapping: after four frames, at 1.2 s, it must be -432
        // rather than -72. Time lost or counted twice where loops meet would add up and leave the
        // tolerance.
        ASSERT_NEAR(wheel.GetTransform().Rotation(), -360 * t, 0.05) << "frame " << i;
    }
    // Forty frames of 0.3 s make 12 s, which is twelve turns of 1 s.
    EXPECT_EQ(loops, 12);
    EXPECT_TRUE(h.IsActive());
}

TEST_F(TweenTest, RestartLoopBeginsEachLoopAtTheStart) {
    SceneObject& o = Make();
    int steps = 0, completed = 0;
    Tween::Move(o.GetTransform(), {10, 0, 0}, 1)
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completed; });
    StepFrames(5);  // 1.25 s
    // The second loop is a quarter done. The move began again from 0 instead of going on from 10.
    EXPECT_FLOAT_EQ(X(o), 2.5f);
    EXPECT_EQ(steps, 1);
    StepFrames(7);  // 3 s
    // The last loop rests at its end value and does not jump back to the start. It counts as a
    // step as well, so there are three steps but one completion.
    EXPECT_FLOAT_EQ(X(o), 10);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, YoyoLoopComesBack) {
    SceneObject& o = Make();
    Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    StepFrames(6);
    // At 1.5 s the second loop is half way back from 10; at 2 s it has returned to 0.
    EXPECT_FLOAT_EQ(X(o), 5);
    StepFrames(2);
    EXPECT_FLOAT_EQ(X(o), 0);
}

TEST_F(TweenTest, ForeverLoopRunsUntilKilled) {
    SceneObject& o = Make();
    int completed = 0;
    TweenHandle h = Tween::Move(o.GetTransform(), {10, 0, 0}, 1)
                        .SetEase(Ease::Linear)
                        .SetLoops(engine::kLoopForever)
                        .OnComplete([&] { ++completed; });
    StepFrames(401);  // 100.25 s
    EXPECT_TRUE(h.IsActive());
    // A hundred full loops and a quarter of the next one: the position must not drift however many
    // loops have run.
    EXPECT_FLOAT_EQ(X(o), 2.5f);
    // A plain kill leaves the value as it is and does not count as completion.
    h.Kill();
    EXPECT_FALSE(h.IsActive());
    StepFrames(2);
    EXPECT_FLOAT_EQ(X(o), 2.5f);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillWithCompleteOrCompleteJumpsToTheEndOnce) {
    for (bool viaKill : {true, false}) {
        SCOPED_TRACE(viaKill ? "Kill(true)" : "Complete()");
        SceneObject& o = Make();
        int completed = 0;
        // The 5 s delay is still running when the tween is ended, so the jump to the end must work
        // for a tween that has not started yet.
        TweenHandle h =
            Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetDelay(5).OnComplete([&] { ++completed; });
        StepFrame();
        if (viaKill) {
            h.Kill(true);
        } else {
            h.Complete();
        }
        EXPECT_FLOAT_EQ(X(o), 10);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());
        // Completing an ended tween must do nothing. The 30 frames after it cover 7.5 s, more than
        // the 6 s the tween would have taken with its delay.
        h.Complete();
        StepFrames(30);
        EXPECT_EQ(completed, 1);
        SceneObject::Destroy(&o);
    }
}

TEST_F(TweenTest, DiesWithItsTargetWithoutFurtherCallbacks) {
    SceneObject& o = Make();
    int updates = 0, completed = 0;
    TweenHandle h = Tween::Move(o.GetTransform(), {10, 0, 0}, 1).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completed;
    });
    StepFrame();
    EXPECT_EQ(updates, 1);
    SceneObject::Destroy(&o);
    // No frame is stepped in between: the handle must report the end as soon as the target is
    // destroyed.
    EXPECT_FALSE(h.IsActive());
    StepFrames(8);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine::TweenManager::Current().ActiveCount(), 0u);
}

// A component with one plain field, so that a tween can be tied to a component while driving a
// value that is not part of a transform.
struct Fader : engine::Component {
    float opacity = 1;
};

TEST_F(TweenTest, GenericTweenOnAComponentDiesWhenTheComponentIsRemoved) {
    SceneObject& o = Make();
    Fader& f = o.AddComponent<Fader>();
    int completed = 0;
    Fader* raw = &f;
    // The first argument ties the tween to the component's life. The lambdas hold a bare pointer,
    // so they must not be called once the component is gone.
    TweenHandle h = Tween::To(
                        &f, [raw] { return raw->opacity; }, [raw](float v) { raw->opacity = v; }, 0.0f, 1)
                        .SetEase(Ease::Linear)
                        .OnComplete([&] { ++completed; });
    StepFrames(2);
    EXPECT_FLOAT_EQ(f.opacity, 0.5f);
    SceneObject::Destroy(&f);  // the object stays, the component goes
    StepFrames(4);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(o.IsAlive());
}

TEST_F(TweenTest, CallbackThatDestroysTheTargetEndsTheTween) {
    SceneObject& o = Make();
    int completed = 0, steps = 0;
    Tween::Move(o.GetTransform(), {10, 0, 0}, 0.5f)
        .SetLoops(3)
        .OnStepComplete([&] {
            ++steps;
            // Runs inside the tween's own callback, after the first of three loops. The tween must
            // notice that its target has gone before it begins another loop or reports completion.
            SceneObject::Destroy(&o);
        })
        .OnComplete([&] { ++completed; });
    StepFrames(12);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, GenericValueTypesInterpolate) {
    engine::Vector2 v2{0, 0};
    engine::Color c = engine::Color::White();
    Tween::To(
        nullptr, [&] { return v2; }, [&](engine::Vector2 v) { v2 = v; }, engine::Vector2{4, -8}, 1)
        .SetEase(Ease::Linear);
    Tween::To(
        nullptr, [&] { return c; }, [&](engine::Color v) { c = v; }, engine::Color::Clear(), 1)
        .SetEase(Ease::Linear);
    StepFrames(2);
    EXPECT_EQ(v2, (engine::Vector2{2, -4}));
    // Alpha fades along with the other channels: from opaque white to clear, half way is 0.5 in
    // all four.
    EXPECT_EQ(c, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(TweenTest, RealClockTweensCountTimeSpentInTheBackground) {
    SceneObject& o = Make();
    SceneObject& p = Make("RealClock");
    Tween::Move(o.GetTransform(), {10, 0, 0}, 4).SetEase(Ease::Linear);
    Tween::Move(p.GetTransform(), {10, 0, 0}, 4).SetEase(Ease::Linear).SetClock(engine::TweenClock::Real);
    StepFrame();
    Driver().GoToBackground();
    // Adds 1.75 s that the game clock does not see. With the two frames, the real clock reaches
    // 2.25 s of 4 s, or 0.5625 of the way.
    Driver().PassBackgroundTime(1.75);
    Driver().ReturnToForeground();
    StepFrame();
    EXPECT_FLOAT_EQ(X(o), 1.25f);   // 0.5 s of game time
    EXPECT_FLOAT_EQ(X(p), 5.625f);  // 2.25 s of real time
}

TEST_F(TweenTest, PausedTweenHoldsAndResumesWhereItWas) {
    SceneObject& o = Make();
    TweenHandle h = Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear);
    StepFrame();
    h.Pause();
    EXPECT_TRUE(h.IsPaused());
    StepFrames(3);
    EXPECT_FLOAT_EQ(X(o), 2.5f);
    h.Play();
    StepFrame();
    // Resumes from 2.5 and adds one frame. Catching up on the three paused frames would have taken
    // it to 10.
    EXPECT_FLOAT_EQ(X(o), 5);
}

TEST_F(TweenTest, KillAllTakesOnlyTheTargetsTweens) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    int completedA = 0;
    Tween::Move(a.GetTransform(), {10, 0, 0}, 1).OnComplete([&] { ++completedA; });
    Tween::Scale(a.GetTransform(), 2.0f, 1);
    TweenHandle other = Tween::Move(b.GetTransform(), {10, 0, 0}, 1);
    StepFrame();
    EXPECT_TRUE(Tween::IsTweening(&a));
    // The tweens were made from the transform but are found by the object that owns it. The result
    // counts both the move and the scale, and the true argument finishes them instead of leaving
    // them midway.
    EXPECT_EQ(Tween::KillAll(&a, true), 2);
    EXPECT_EQ(completedA, 1);
    EXPECT_FLOAT_EQ(X(a), 10);
    EXPECT_FALSE(Tween::IsTweening(&a));
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(Tween::KillAll(&a), 0);
}

TEST_F(TweenTest, DelayedCallFiresOnceAndDiesWithItsTarget) {
    SceneObject& o = Make();
    int calls = 0, orphaned = 0;
    Tween::DelayedCall(0.5f, [&] { ++calls; });
    Tween::DelayedCall(
        0.5f, [&] { ++orphaned; }, &o);
    // Goes before a single frame has run, so the second call must be dropped while the first,
    // which has no target, still fires at 0.5 s.
    SceneObject::Destroy(&o);
    StepFrames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(orphaned, 0);
}

struct Waiter : engine::Component {
    bool done = false;
    // The handle is taken by value so that the suspended routine keeps its own copy; the temporary
    // in the caller is gone by the time it resumes.
    engine::Routine WaitFor(TweenHandle h) {
        co_await h.WaitForEnd();
        done = true;
    }
};

TEST_F(TweenTest, RoutineCanWaitForATween) {
    SceneObject& o = Make();
    Waiter& w = o.AddComponent<Waiter>();
    w.StartRoutine(w.WaitFor(Tween::Move(o.GetTransform(), {1, 0, 0}, 0.5f)));
    StepFrame();
    EXPECT_FALSE(w.done);
    StepFrame();
    // The tween ends in this frame and the routine resumes in the same one, not a frame later.
    EXPECT_TRUE(w.done);
}

TEST_F(TweenTest, BadSettingsAreReportedAndPlayedSafely) {
    SceneObject& o = Make();
    int completed = 0;
    TweenHandle h = Tween::Move(o.GetTransform(), {10, 0, 0}, -1).SetLoops(0).SetDelay(-2).OnComplete([&] {
        ++completed;
    });
    // The messages are there before a frame is stepped, so bad settings are reported as they are
    // set.
    EXPECT_TRUE(Logs().Contains("Tween: duration -1 is not valid; using 0"));
    EXPECT_TRUE(Logs().Contains("Tween: loop count 0 is not valid; playing once"));
    EXPECT_TRUE(Logs().Contains("Tween: delay -2 is not valid; using 0"));
    // Even with no duration and no delay the tween waits for a frame before it writes its value
    // and completes.
    StepFrame();
    EXPECT_FLOAT_EQ(X(o), 10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, TinyLoopsOverALongFrameKeepTheirCount) {
    // A loop count beyond the range of the counter must not overflow it.
    SceneObject& o = Make();
    int steps = 0;
    TweenHandle forever = Tween::Move(o.GetTransform(), {10, 0, 0}, 1e-30f)
                              .SetEase(Ease::Linear)
                              .SetLoops(engine::kLoopForever, LoopType::Yoyo)
                              .OnStepComplete([&] { ++steps; });
    SceneObject& p = Make("Other");
    int completed = 0;
    Tween::Move(p.GetTransform(), {10, 0, 0}, 1e-30f).SetLoops(3).OnComplete([&] { ++completed; });
    // One 0.25 s frame holds about 2.5e29 loops of 1e-30 s, far more than an int can count. The
    // endless tween must survive that, while the one with three loops must finish as usual.
    StepFrame();
    EXPECT_TRUE(forever.IsActive());
    EXPECT_GT(steps, 0);
    // Step callbacks are capped within a frame; calling one for each loop passed would never let
    // the frame end.
    EXPECT_LE(steps, 1001);
    EXPECT_TRUE(std::isfinite(X(o)));
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(X(p), 10);
    forever.Kill();
}

TEST_F(TweenTest, ThrowingSetterIsLoggedAndEndsOnlyThatTween) {
    SceneObject& o = Make();
    // Made before the good tween and tied to the same object, so the exception must stop neither
    // the rest of the frame's tweens nor others on that target.
    TweenHandle bad = Tween::To(
        &o, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1);
    TweenHandle good = Tween::Move(o.GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear);
    StepFrame();
    EXPECT_TRUE(Logs().Contains("Tween: setter broke"));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsActive());
    EXPECT_FLOAT_EQ(X(o), 2.5f);
}

TEST_F(TweenTest, AHandleOfAFinishedTweenNeverReachesALaterOne) {
    SceneObject& o = Make();
    TweenHandle first = Tween::Move(o.GetTransform(), {1, 0, 0}, 0.01f);
    TweenHandle copy = first;
    EXPECT_TRUE(first == copy);
    StepFrames(2);
    EXPECT_FALSE(first.IsActive());
    // The finished tween's place may serve the next one; the old handle still sees a finished tween.
    TweenHandle second = Tween::Move(o.GetTransform(), {2, 0, 0}, 1).SetEase(Ease::Linear);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first == copy);
    first.Kill();
    // Neither call may touch the second tween: the kill would end it and the delay would hold it
    // at 1 for five seconds.
    first.SetDelay(5);
    EXPECT_TRUE(second.IsActive());
    StepFrame();
    EXPECT_FLOAT_EQ(X(o), 1.25f);  // a quarter of the way from 1 to 2 after one 0.25 s frame
}

// Starts a tween from inside its own Tick. The handle begins without a core, so the first Tick
// makes the tween, and later ones leave it alone while it runs.
struct Spawner : engine::Component {
    TweenHandle made;
    void Tick() override {
        if (!made.Core()) {
            made = Tween::MoveLocal(GetTransform(), {10, 0, 0}, 1).SetEase(Ease::Linear);
        }
    }
};

TEST_F(TweenTest, TweenMadeDuringAFrameCountsFromItsCreation) {
    SceneObject& o = Make();
    o.AddComponent<Spawner>();
    StepFrame();  // made in this frame's Tick, after which the manager runs: no time has passed yet
    // Counting the whole frame in which the tween was made would already put it at 2.5 here.
    EXPECT_FLOAT_EQ(X(o), 0);
    StepFrame();
    EXPECT_FLOAT_EQ(X(o), 2.5f);
}

}  // namespace

namespace {

TEST(TweenManagerService, EachRuntimeGetsItsOwnFreshManager) {
    engine::ScopedLogCapture logs;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto runtime = std::make_unique<engine::Runtime>();
        EXPECT_EQ(engine::TweenManager::Current().ActiveCount(), 0u);
        // Declared after the runtime and therefore destroyed before it, so tearing the runtime
        // down must not call the setter again.
        float value = 0;
        // Left running when the runtime goes: it must neither leak into the next runtime nor run there.
        Tween::To(
            nullptr, [&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 10)
            .SetEase(Ease::Linear);
        runtime->Step(1);
        // One second of a ten-second linear tween. A tween left from an earlier pass would also
        // have shown up in the active count above.
        EXPECT_FLOAT_EQ(value, 0.1f);
    }
}

}  // namespace
