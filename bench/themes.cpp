// Re-facing every card of a full board when the player switches face sets:
// 104 cards rebuild their faces from the new set's templates and sprites.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/poker_art.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/templates/template_library.h"
#include "screens/themes/theme_helper.h"

// Setup, the timed loop and teardown run in that order, and only the loop is measured. The sets,
// the art and the 104 cards are built once, so an iteration covers refacing the cards plus one
// frame.
static void BM_RefaceBoardOnFaceSwitch(benchmark::State& state) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::App app(engine::AppOptions::Headless());
    // The registry is global and Google Benchmark may call this function more than once, so
    // registration is skipped once Image is known.
    if (!engine::ComponentRegistry::Global().Has("Image")) {
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    }
    const std::filesystem::path shipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
    for (const char* name : {"poker_fronts_001.assetbundle", "poker_fronts_003.assetbundle"}) {
        engine::Bundles().LoadFromFile(shipped / name);
    }
    ThemeHelper::poker_fronts = ThemeConfigs::ReadPokerFronts("1,1\n3,3");
    for (auto& set : ThemeHelper::poker_fronts) set->UpdateSolitaire();
    ThemeHelper::InstallPokerArt();
    engine::Object* board = engine::Object::Create("board");
    std::vector<NormalPoker*> cards;
    for (int i = 0; i < 104; ++i) {
        auto* poker = engine::Object::Create("card", board)->AddComponent<NormalPoker>();
        // Gives the values 1 to 52 twice: i = 51 gives 52, i = 52 gives 1 again.
        poker->StartPoker(i % 52 + 1);
        cards.push_back(poker);
    }
    std::size_t which = 0;
    for (auto _ : state) {
        ThemeHelper::current_theme_config = ThemeHelper::poker_fronts[which];
        // Flips between 0 and 1, so each iteration really changes the set; poker_fronts must
        // therefore hold at least two entries.
        which = 1 - which;
        for (NormalPoker* poker : cards) poker->StartPokerFront();
        app.RunFrame(0.016f);  // the old faces are destroyed at the end of the frame
    }
    // The board goes first, with a frame for its destruction to complete, before the art and
    // bundles behind its cards are torn down.
    engine::Object::Destroy(board);
    app.RunFrame(0.016f);
    PokerArt::Current() = PokerArt();
    ThemeHelper::ResetForTests();
    engine::Bundles().UnloadAll(true);
}
BENCHMARK(BM_RefaceBoardOnFaceSwitch)->Unit(benchmark::kMillisecond);
