// Per-frame cost of the tween manager with many running tweens.
#include "engine/tween/tween.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween/tween_manager.h"

namespace {

void BM_UpdateRunningTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::TweenManager::Reset();
    // Sized once and not resized afterwards, because the tween lambdas keep raw pointers to its
    // elements and a reallocation would leave them dangling.
    std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* value = &values[static_cast<std::size_t>(i)];
        // Endless yoyo loops keep every tween running for the whole benchmark.
        engine::Tween::To<float>([value] { return *value; },
                                 [value](const float& v) { *value = v; }, 100.0f, 1.0f)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::InOutSine);
    }
    for (auto _ : state) {
        engine::TweenManager::Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Rate and invert together give elapsed time divided by tween updates: 100 iterations of 1000
    // tweens in 0.01 s come to 1e-7 s, or 100 ns each.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Drops the endless tweens while the vector their lambdas point into still exists.
    engine::TweenManager::Reset();
}
BENCHMARK(BM_UpdateRunningTweens)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
