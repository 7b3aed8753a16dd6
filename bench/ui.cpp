// One play-screen-like frame at 1080 x 1920 with the software renderer:
// a full-screen background, 104 card images (165 x 229) and 30 texts.
// Cases: one card moving (what a drag costs), every card moving (the
// worst frame: nothing can be reused), the same one-card frame with damage
// tracking off (a full repaint), a static screen, and a half-size screen
// where every card is drawn scaled.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

// Counts heap allocations so the report shows what a frame allocates. The
// replacements pair malloc with free, which GCC cannot see through once they
// are inlined into their callers.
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

// Allocations per iteration of the timed loop, shown beside the time.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : state_(state) {}
    ~AllocationCounter() {
        const double frames = static_cast<double>(state_.iterations());
        state_.counters["allocs/frame"] =
            frames > 0 ? static_cast<double>(g_allocations.load() - start_) / frames : 0;
    }

private:
    benchmark::State& state_;
    std::uint64_t start_ = g_allocations.load();
};

struct Scene {
    World world;
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    std::vector<Image*> cards;

    // gpu_path: drawn the way the window's GPU renderer draws (through its
    // kept frame texture), SDL's software renderer standing in for the GPU.
    explicit Scene(int width = 1080, int height = 1920, bool gpu_path = false)
        : renderer(gpu_path ? Renderer::CreateSoftwareWithGpuPath(width, height)
                            : Renderer::CreateSoftware(width, height)),
          ui(renderer.get()) {
        Object* canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        Object* bg = Object::Create("background", canvas);
        bg->Rect().StretchToParent();
        bg->AddComponent<Image>()->SetSprite(
            Sprite::FromImage("felt", ImagePixels::Solid(64, 64, 30, 100, 50, 255)));
        auto face = Sprite::FromImage("card", ImagePixels::Solid(165, 229, 250, 250, 245, 255));
        for (int i = 0; i < 104; ++i) {
            Object* card = Object::Create("card", canvas);
            card->Rect().SetSizeDelta({165, 229});
            card->Rect().SetAnchoredPosition({-450.0f + (i % 10) * 100, 700.0f - (i / 10) * 120});
            auto* image = card->AddComponent<Image>();
            image->SetSprite(face);
            cards.push_back(image);
        }
        for (int i = 0; i < 30; ++i) {
            Object* label = Object::Create("label", canvas);
            label->Rect().SetSizeDelta({300, 60});
            label->Rect().SetAnchoredPosition({-350.0f + (i % 3) * 350, -600.0f - (i / 3) * 30});
            auto* text = label->AddComponent<Text>();
            text->SetText("Moves " + std::to_string(i * 7));
            text->SetFontSize(28);
        }
    }
};

// Nudges one card a frame so every frame has to be drawn.
void RunChangingFrames(benchmark::State& state, Scene& scene) {
    float t = 0;
    AllocationCounter allocations(state);
    for (auto _ : state) {
        t += 1;
        scene.cards[0]->GetObject()->Rect().SetAnchoredX(
            -450.0f + static_cast<float>(static_cast<int>(t) % 7));
        benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
    }
}

void BM_FrameChanging(benchmark::State& state) {
    Scene scene;
    RunChangingFrames(state, scene);
}
BENCHMARK(BM_FrameChanging)->Unit(benchmark::kMillisecond);

void BM_FrameChangingFullRepaint(benchmark::State& state) {
    Scene scene;
    scene.renderer->SetDamageTracking(false);
    RunChangingFrames(state, scene);
}
BENCHMARK(BM_FrameChangingFullRepaint)->Unit(benchmark::kMillisecond);

void BM_FrameChangingGpuPath(benchmark::State& state) {
    Scene scene(1080, 1920, true);
    RunChangingFrames(state, scene);
}
BENCHMARK(BM_FrameChangingGpuPath)->Unit(benchmark::kMillisecond);

void BM_FrameChangingGpuPathFullRepaint(benchmark::State& state) {
    Scene scene(1080, 1920, true);
    scene.renderer->SetDamageTracking(false);
    RunChangingFrames(state, scene);
}
BENCHMARK(BM_FrameChangingGpuPathFullRepaint)->Unit(benchmark::kMillisecond);

void BM_FrameEverythingMoves(benchmark::State& state) {
    Scene scene;
    int t = 0;
    AllocationCounter allocations(state);
    for (auto _ : state) {
        // Every card shifts, so the whole table is damaged.
        ++t;
        for (std::size_t i = 0; i < scene.cards.size(); ++i) {
            scene.cards[i]->GetObject()->Rect().SetAnchoredX(
                -450.0f + static_cast<float>(i % 10) * 100 + static_cast<float>(t % 5));
        }
        benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
    }
}
BENCHMARK(BM_FrameEverythingMoves)->Unit(benchmark::kMillisecond);

void BM_FrameEverythingMovesHalfSize(benchmark::State& state) {
    Scene scene(540, 960);
    int t = 0;
    AllocationCounter allocations(state);
    for (auto _ : state) {
        ++t;
        for (std::size_t i = 0; i < scene.cards.size(); ++i) {
            scene.cards[i]->GetObject()->Rect().SetAnchoredX(
                -450.0f + static_cast<float>(i % 10) * 100 + static_cast<float>(2 * (t % 5)));
        }
        benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
    }
}
BENCHMARK(BM_FrameEverythingMovesHalfSize)->Unit(benchmark::kMillisecond);

void BM_FrameStatic(benchmark::State& state) {
    Scene scene;
    scene.ui.RenderFrame(scene.world);
    AllocationCounter allocations(state);
    for (auto _ : state) benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
}
BENCHMARK(BM_FrameStatic)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
