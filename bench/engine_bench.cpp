// Delegates (invoke, compare) against std::function; scene object creation and weak handle checks; routine
// resumption in both routine stages of a frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/loop/clock.h"
#include "engine/loop/routine.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "tests/support/counting_allocator.h"

// Every allocation of this program is counted, so a benchmark can report how many its loop made.

namespace {

struct Target {
    int sum = 0;
    void Add(int v) { sum += v; }
};

void DelegateInvokeMember(benchmark::State& state) {
    Target t;
    auto d = engine::Delegate<void(int)>::Bind<&Target::Add>(&t);
    for (auto _ : state) {
        d(1);
        benchmark::DoNotOptimize(t.sum);
    }
}
BENCHMARK(DelegateInvokeMember);

void DelegateInvokeClosure(benchmark::State& state) {
    Target t;
    engine::Delegate<void(int)> d([&t](int v) { t.Add(v); });
    for (auto _ : state) {
        d(1);
        benchmark::DoNotOptimize(t.sum);
    }
}
BENCHMARK(DelegateInvokeClosure);

void StdFunctionInvoke(benchmark::State& state) {
    Target t;
    std::function<void(int)> f = [&t](int v) { t.Add(v); };
    for (auto _ : state) {
        f(1);
        benchmark::DoNotOptimize(t.sum);
    }
}
BENCHMARK(StdFunctionInvoke);

void DelegateCompare(benchmark::State& state) {
    Target a, b;
    auto d1 = engine::Delegate<void(int)>::Bind<&Target::Add>(&a);
    auto d2 = engine::Delegate<void(int)>::Bind<&Target::Add>(&b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(d1 == d2);
        benchmark::DoNotOptimize(d1 == d1);
    }
}
BENCHMARK(DelegateCompare);

engine::Routine Spin(int& counter) {
    for (;;) {
        ++counter;
        co_await engine::NextFrame();
    }
}

engine::Routine SpinAtEndOfFrame(int& counter) {
    for (;;) {
        ++counter;
        co_await engine::EndOfFrame();
    }
}

// A frame's two routine stages with N routines: the routine stage resumes the ones waiting a frame, the
// end-of-frame stage the ones waiting for the end of the frame. `mix`: routines of both kinds, alternating;
// otherwise all wait a frame (and the end-of-frame stage finds nothing to resume, but still runs).
void RunRoutineFrames(benchmark::State& state, bool mix) {
    engine::Clock clock;
    engine::RoutineScheduler scheduler(clock);
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) {
        scheduler.Start(mix && i % 2 == 1 ? SpinAtEndOfFrame(counter) : Spin(counter));
    }
    const std::int64_t before = testsupport::AllocationsTotal();
    for (auto _ : state) {
        clock.AdvanceFrame(1.0 / 60);
        scheduler.RunRoutineStage();
        scheduler.RunEndOfFrameStage();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocs_per_frame"] = static_cast<double>(testsupport::AllocationsTotal() - before) /
                                         static_cast<double>(state.iterations());
}

// Items per second are routines per second: the time per item is the cost per routine per frame.
void RoutineFrameNextFrame(benchmark::State& state) {
    RunRoutineFrames(state, false);
}
BENCHMARK(RoutineFrameNextFrame)->Arg(1)->Arg(100)->Arg(1000);

void RoutineFrameMixed(benchmark::State& state) {
    RunRoutineFrames(state, true);
}
BENCHMARK(RoutineFrameMixed)->Arg(1)->Arg(100)->Arg(1000);

// One stage alone, the other's routines waiting: what each stage costs.
void RoutineStageOnly(benchmark::State& state, bool endOfFrame) {
    engine::Clock clock;
    engine::RoutineScheduler scheduler(clock);
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) {
        scheduler.Start(endOfFrame ? SpinAtEndOfFrame(counter) : Spin(counter));
    }
    for (auto _ : state) {
        clock.AdvanceFrame(1.0 / 60);
        if (endOfFrame) {
            scheduler.RunEndOfFrameStage();
        } else {
            scheduler.RunRoutineStage();
        }
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void RoutineStageNextFrame(benchmark::State& state) {
    RoutineStageOnly(state, false);
}
BENCHMARK(RoutineStageNextFrame)->Arg(1)->Arg(100)->Arg(1000);
void RoutineStageEndOfFrame(benchmark::State& state) {
    RoutineStageOnly(state, true);
}
BENCHMARK(RoutineStageEndOfFrame)->Arg(1)->Arg(100)->Arg(1000);

// Creating and destroying scene objects with a component each, freed at the end of the frame: the cost per
// object of its making, its weak-handle bookkeeping and its freeing.
struct Probe : engine::Component {};

void SceneObjectCreate(benchmark::State& state) {
    engine::Runtime runtime;
    std::vector<engine::SceneObject*> made;
    made.reserve(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            auto& o = engine::SceneObject::Create("probe");
            o.AddComponent<Probe>();
            made.push_back(&o);
        }
        for (auto* o : made) {
            engine::SceneObject::Destroy(o);
        }
        made.clear();
        runtime.Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SceneObjectCreate)->Arg(100);

// Checking weak handles: half point at live objects, half at destroyed ones.
void WeakHandleCheck(benchmark::State& state) {
    engine::Runtime runtime;
    std::vector<engine::Weak<engine::SceneObject>> handles;
    for (int i = 0; i < 1000; ++i) {
        auto& o = engine::SceneObject::Create("probe");
        handles.emplace_back(&o);
        if (i % 2 == 1) {
            engine::SceneObject::Destroy(&o);
        }
    }
    for (auto _ : state) {
        int live = 0;
        for (const auto& h : handles) {
            live += h ? 1 : 0;
        }
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(handles.size()));
}
BENCHMARK(WeakHandleCheck);

// Taking a handle to a component and copying it (what a routine or a tween does with its target).
void WeakHandleCopy(benchmark::State& state) {
    engine::Runtime runtime;
    auto& probe = engine::SceneObject::Create("probe").AddComponent<Probe>();
    for (auto _ : state) {
        engine::Weak<engine::Component> a(&probe);
        engine::Weak<engine::Component> b = a;
        benchmark::DoNotOptimize(b.Get());
    }
}
BENCHMARK(WeakHandleCopy);

}  // namespace

BENCHMARK_MAIN();
