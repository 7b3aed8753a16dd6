// One play-screen-like frame at 1080 x 1920 with the software renderer:
// a full-screen background, 104 card images (165 x 229) and 30 texts.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

struct Scene {
    World world;
    std::unique_ptr<Renderer> renderer = Renderer::CreateSoftware(1080, 1920);
    UiSystem ui{renderer.get()};
    std::vector<Image*> cards;

    Scene() {
        Object* canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        Object* bg = Object::Create("background", canvas);
        bg->Rect().StretchToParent();
        bg->AddComponent<Image>()->sprite =
            Sprite::FromImage("felt", ImagePixels::Solid(64, 64, 30, 100, 50, 255));
        auto face = Sprite::FromImage("card", ImagePixels::Solid(165, 229, 250, 250, 245, 255));
        for (int i = 0; i < 104; ++i) {
            Object* card = Object::Create("card", canvas);
            card->Rect().size_delta = {165, 229};
            card->Rect().anchored_position = {-450.0f + (i % 10) * 100, 700.0f - (i / 10) * 120};
            auto* image = card->AddComponent<Image>();
            image->sprite = face;
            cards.push_back(image);
        }
        for (int i = 0; i < 30; ++i) {
            Object* label = Object::Create("label", canvas);
            label->Rect().size_delta = {300, 60};
            label->Rect().anchored_position = {-350.0f + (i % 3) * 350, -600.0f - (i / 3) * 30};
            auto* text = label->AddComponent<Text>();
            text->text = "Moves " + std::to_string(i * 7);
            text->font_size = 28;
        }
    }
};

void BM_FrameChanging(benchmark::State& state) {
    Scene scene;
    float t = 0;
    for (auto _ : state) {
        // Nudge one card so every frame has to be drawn.
        t += 1;
        scene.cards[0]->GetObject()->Rect().anchored_position.x = -450 + (static_cast<int>(t) % 7);
        benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
    }
}
BENCHMARK(BM_FrameChanging)->Unit(benchmark::kMillisecond);

void BM_FrameStatic(benchmark::State& state) {
    Scene scene;
    scene.ui.RenderFrame(scene.world);
    for (auto _ : state) benchmark::DoNotOptimize(scene.ui.RenderFrame(scene.world));
}
BENCHMARK(BM_FrameStatic)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
