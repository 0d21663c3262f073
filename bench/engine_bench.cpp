// Delegates (invoke, compare) against std::function, and routine resumption per frame.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/loop/clock.h"
#include "engine/loop/routine.h"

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

// One frame's routine stage with N routines waiting a frame each.
void RoutineResume(benchmark::State& state) {
    engine::Clock clock;
    engine::RoutineScheduler scheduler(clock);
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) {
        scheduler.Start(Spin(counter));
    }
    for (auto _ : state) {
        clock.AdvanceFrame(1.0 / 60);
        scheduler.RunRoutineStage();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RoutineResume)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
