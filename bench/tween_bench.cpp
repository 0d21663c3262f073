// Cost of a frame that updates many tweens (forever-looping moves on scene objects) and of making one.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

// Both benchmarks create a Runtime first, then scene objects, and drive the tweens by calling Step
// with a fixed 1/60 s, so the simulated time does not depend on the machine's speed.
void BM_FrameWithTweens(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    engine::Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = engine::SceneObject::Create("Tweened");
        // The last argument differs per tween, from 1.0 for the first to 1.999 for the thousandth,
        // so they do not all run in step.
        engine::Tween::Move(o.GetTransform(), {10, 0, 0}, 1.0f + i * 0.001f)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(engine::kLoopForever, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        runtime.Step(1.0 / 60.0);
    }
    // Counts tweens, not frames: 10 frames with 100 tweens are 1000 items, which makes the rates
    // of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithTweens)->Arg(100)->Arg(1000)->Arg(10000);

void BM_MakeAndFinishTween(benchmark::State& state) {
    engine::Log::SetTerminalEnabled(false);
    engine::Runtime runtime;
    auto& o = engine::SceneObject::Create("Tweened");
    for (auto _ : state) {
        engine::Tween::Move(o.GetTransform(), {1, 0, 0}, 0).SetEase(engine::Ease::Linear);
        runtime.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_MakeAndFinishTween);

}  // namespace

BENCHMARK_MAIN();
