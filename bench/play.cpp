// One frame of the whole play screen (shipped portrait template, both
// canvases, 104 cards: 54 dealt, 50 in the stock) while a run is dragged:
// input, the drag's move, layout, the draw list and the headless software
// renderer's pass over what changed. Aim: under 1 ms of CPU.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/device/device.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_runtime.h"
#include "framework/scenes/my_scene_manager.h"
#include "screens/layout/layout_components.h"
#include "screens/play/play_components.h"
#include "screens/play/play_scene.h"

namespace {

namespace fs = std::filesystem;
using Halcyra::ScenesManager::MySceneManager;

// Opens the play screen at the given width and height, lets the deal finish, picks up one card and
// times frames while it is held. Set-up and teardown lie outside the timed loop. The function runs
// once or more for each size, so the global state it sets is put back at the end.
void BM_PlayScreenDragFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Keeps lesser log lines from mixing with the benchmark report.
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    GameData::ResetForTests();
    engine::AppOptions options = engine::AppOptions::Headless();
    // The logical size and the window size get the same numbers, and both are set before the App
    // is built.
    options.logical_width = width;
    options.logical_height = height;
    engine::Device::SetHeadlessWindowSize({width, height});
    engine::App app(options);
    auto ui = engine::UiRuntime::Attach(app);
    if (!ui) {
        state.SkipWithError("no renderer");
        return;
    }
    // The component registrations and the bundles come before Navigation, which opens the screen
    // from its template.
    engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    RegisterPlayComponents();
    RegisterLayoutComponents();
    const fs::path shipped = fs::path(VELMORA_BINARY_DIR) / "app/shipped";
    for (const char* bundle :
         {"local.assetbundle", "common.assetbundle", "poker_fronts_001.assetbundle",
          "poker_backgrounds_1.assetbundle", "play_backgrounds_1.assetbundle"}) {
        if (!engine::Bundles().LoadFromFile(shipped / bundle)) {
            state.SkipWithError("the shipped bundles are not built");
            return;
        }
    }
    PokerArt::UseLoadedBundles();
    Halcyra::ScenesManager::OrientationString() = [] { return std::string("vertical"); };

    // A fixed seed, so both screen sizes drag over the same deal.
    cardtable::rules::DealRandom random(11);
    const auto deck = cardtable::rules::ShuffledDeck(random);
    SolitaireStart record;
    record.LoadNormalLevel(4, std::vector<int>(deck.begin(), deck.end()));
    auto* scene =
        MySceneManager::GetDefault()->Navigation<PlayScene>(PlayScene::kTemplate, nullptr, nullptr);
    if (!scene) {
        state.SkipWithError("no play screen");
        return;
    }
    scene->StartPlay(record, nullptr, nullptr, nullptr, nullptr);
    // At most 400 frames of 0.02 s, or 8 simulated seconds. Board() is tested first because it can
    // still be null in the early frames.
    for (int i = 0; i < 400 && !(scene->Board() && scene->Board()->solitaire_start_playing); ++i) {
        app.RunFrame(0.02f);
    }
    // One more simulated second, so that leftover movement from the deal does not land in the
    // timed frames.
    for (int i = 0; i < 50; ++i) app.RunFrame(0.02f);
    SolitaireBoard* board = scene->Board();
    // The wait above can also end by running out of frames, so the flag is tested again before the
    // columns are used.
    if (!board || !board->solitaire_start_playing) {
        state.SkipWithError("the deal did not end");
        return;
    }

    NormalStack* from = board->normal_stacks[0];
    NormalPoker* card = from->current_pokers.back();
    const engine::Vec2 start = card->GetObject()->Rect().WorldPosition();
    // The drag begins once and stays held through all rounds; only DragTo and the frame are timed.
    from->BeginDrag(card, start);
    float t = 0;
    for (auto _ : state) {
        // Back and forth across the table, a new place every frame.
        t += 1;
        // At 1080 x 1920 dx is -432 on odd rounds and 432 on even ones. Halved below, the card
        // swings between 216 left and 216 right of its start, with y lowered by 384.
        const float dx = static_cast<float>(width) * 0.4f * (static_cast<int>(t) % 2 == 0 ? 1 : -1);
        from->DragTo(start + engine::Vec2{dx * 0.5f, -static_cast<float>(height) * 0.2f});
        app.RunFrame(1.0f / 60);
    }
    // Let go where it was picked up, so the drag is over before the screen is taken down.
    from->EndDrag(start);
    state.counters["cards"] = static_cast<double>(board->total_poker);
    // Order matters here: the screen goes first and a frame runs, then the tweens are reset, and
    // the bundles holding the card art are unloaded last.
    MySceneManager::DisposeAll();
    app.RunFrame(0.02f);
    engine::TweenManager::Reset();
    Halcyra::ScenesManager::OrientationString() = nullptr;
    engine::Bundles().UnloadAll(true);
}
// Width, then height. The second size has four times the pixels of the first, 2,073,600 against
// 518,400, so comparing the two shows how much of a frame grows with the screen.
BENCHMARK(BM_PlayScreenDragFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
