// A drag move on a dealt table plus its full save (the record's JSON with the
// undo history), and the undo that puts the board back for the next round.
// BM_MoveSaveAndFlush adds what the frame then does with that save: the
// player record's JSON, its Base64 and one WAL commit of the preference store
// in a scratch data folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/app/app.h"
#include "engine/core/object.h"
#include "engine/files/paths.h"
#include "engine/tween/tween_manager.h"

namespace {

// A dealt two-suit table and one run move on it that the rounds replay.
struct DealtTable {
    engine::App app{engine::AppOptions::Headless()};
    SolitaireBoard* board = nullptr;
    cardtable::rules::MoveList moves;
    const cardtable::rules::Move* move = nullptr;

    DealtTable() {
        app.Init();
        board = engine::Object::Create("board")->AddComponent<SolitaireBoard>();
        cardtable::rules::DealRandom random(11);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(2, std::vector<int>(deck.begin(), deck.end()));
        board->StartRoutine(board->StartBoard(nullptr, record));
        // The deal animation, one card a frame at most.
        for (int i = 0; i < 200 && !board->Available(); ++i) app.RunFrame(0.05f);
        app.RunFrame(1.0f);
        cardtable::rules::LegalMoves(board->Snapshot(), moves);
        for (const auto& m : moves.View()) {
            if (m.kind == cardtable::rules::Move::Kind::kRun) {
                move = &m;
                break;
            }
        }
    }
    // The move through the column's drag entry points.
    void Play() {
        NormalStack* from = board->normal_stacks[move->from];
        NormalStack* to = board->normal_stacks[move->to];
        NormalPoker* card = from->current_pokers[from->current_pokers.size() - move->count];
        const engine::Vec2 start = card->GetObject()->Rect().WorldPosition();
        const engine::Vec2 over = to->current_pokers.back()->GetObject()->Rect().WorldPosition();
        from->BeginDrag(card, start);
        from->EndDrag(over);
    }
    // Undoes the move and lets its animations end (not timed).
    void TakeBack() {
        board->step_buffer_system->Undo(*board);
        app.RunFrame(1.0f);
        engine::TweenManager::KillAll();
    }
};

void BM_MoveAndSave(benchmark::State& state) {
    DealtTable table;
    if (!table.move) {
        state.SkipWithError("no move on this deal");
        return;
    }
    SolitaireStart saved;
    std::size_t bytes = 0;
    for (auto _ : state) {
        table.Play();
        table.board->SaveInto(saved);
        const std::string json = saved.ToJsonString();
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
        state.PauseTiming();
        table.TakeBack();
        state.ResumeTiming();
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MoveAndSave)->Unit(benchmark::kMicrosecond);

void BM_MoveSaveAndFlush(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velmora_bench_flush_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    engine::Paths::SetDataFolder(folder);
    DealtTable table;
    if (!table.move) {
        state.SkipWithError("no move on this deal");
        return;
    }
    GameData::FlushIfRequested();
    int flushes = 0;
    for (auto _ : state) {
        table.Play();
        table.board->SaveBoard();
        flushes += GameData::FlushIfRequested();
        state.PauseTiming();
        table.TakeBack();
        GameData::FlushIfRequested();
        state.ResumeTiming();
    }
    state.counters["flushes"] = flushes;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MoveSaveAndFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
