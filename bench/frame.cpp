// One frame of the loop with many objects, tweens and waiting routines.
// Aim: 10,000 updating objects + 1,000 tweens + 1,000 waiting routines
// under 1 ms on one core. The per-item counters read as time per item.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/app/app.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

// Counts heap allocations so the report shows the steady-state frame
// allocates nothing. The replacements pair malloc with free, which GCC
// cannot see through once they are inlined into their callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<std::uint64_t> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

// The smallest honest per-frame work: read and write its own state.
class Spinner : public Component {
public:
    std::uint64_t ticks = 0;

protected:
    void Update() override { ticks += 1; }
};

class Host : public Behaviour {};

float g_tween_sink = 0;

Routine WaitLong() {
    while (true) co_await WaitForSeconds(1e6f);
}

AppOptions Headless() {
    AppOptions options;
    options.headless = true;
    return options;
}

// objects, tweens, routines
void BM_Frame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int tweens = static_cast<int>(state.range(1));
    const int routines = static_cast<int>(state.range(2));
    FrameClock::Get().Reset();
    TweenManager::Reset();
    {
        App app(Headless());
        // 100 groups keep the tree shaped like a UI: shallow and wide.
        constexpr int kGroups = 100;
        Object* groups[kGroups];
        for (int g = 0; g < kGroups; ++g) groups[g] = Object::Create("group");
        for (int i = 0; i < objects; ++i) {
            Object::Create("item", groups[i % kGroups])->AddComponent<Spinner>();
        }
        Host* host = Object::Create("hosts")->AddComponent<Host>();
        for (int i = 0; i < routines; ++i) host->StartRoutine(WaitLong());
        for (int i = 0; i < tweens; ++i) {
            Tween::Float(0, 1, 1e6f, [](float v) { g_tween_sink = v; }).SetLoops(-1);
        }
        app.RunFrame(1.0f / 60);  // Start calls and first-frame set-up are not measured
        const std::uint64_t allocations_before = g_allocations.load();
        for (auto _ : state) {
            app.RunFrame(1.0f / 60);
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(g_allocations.load() - allocations_before),
                               benchmark::Counter::kAvgIterations);
        benchmark::DoNotOptimize(g_tween_sink);
        if (objects > 0) {
            state.counters["per_object"] =
                benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
        }
        if (tweens > 0) {
            state.counters["per_tween"] =
                benchmark::Counter(tweens, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
        }
        if (routines > 0) {
            state.counters["per_routine"] =
                benchmark::Counter(routines, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
        }
    }
    TweenManager::Reset();
    FrameClock::Get().Reset();
}

BENCHMARK(BM_Frame)
    ->ArgNames({"objects", "tweens", "routines"})
    ->Args({10000, 1000, 1000})
    ->Args({10000, 0, 0})
    ->Args({0, 1000, 0})
    ->Args({0, 0, 1000})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// Building and destroying a subtree: what opening and closing a screen costs.
void BM_CreateDestroySubtree(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    App app(Headless());
    for (auto _ : state) {
        Object* root = Object::Create("screen");
        for (int i = 0; i < objects; ++i) Object::Create("item", root)->AddComponent<Spinner>();
        Object::Destroy(root);
        app.GetWorld().FlushDestroyed();
    }
    state.counters["per_object"] = benchmark::Counter(
        objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CreateDestroySubtree)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
