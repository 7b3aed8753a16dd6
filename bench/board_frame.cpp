// Whole frames of the real table: a dealt 104-card board with the shipped
// card art and the play layout, drawn headless with the software renderer.
//   StillFrame  nothing moves: what a board on a desk costs per frame
//   DragFrame   one card held and the pointer moved each frame: input,
//               raycast, the drag, the frame build and the damaged repaint
//   DealFrame   frames of a fresh deal (cards flying out of the stock)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/assets/bundles.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kBoardScale = 1080.0f / 1687.5f;

// The play screen's table: felt, then the board scaled to the screen width.
struct Table {
    engine::App app{engine::AppOptions::Headless()};
    std::unique_ptr<engine::UiRuntime> ui;
    SolitaireBoard* board = nullptr;
    engine::Object* canvas = nullptr;
    SolitaireStart record;

    bool Open() {
        GameData::ResetForTests();
        ui = engine::UiRuntime::Attach(app);
        if (!ui) return false;
        const auto shipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
        for (const char* bundle :
             {"poker_fronts_001.assetbundle", "poker_backgrounds_1.assetbundle",
              "play_backgrounds_1.assetbundle"}) {
            if (!engine::Bundles().LoadFromFile(shipped / bundle)) return false;
        }
        PokerArt::UseLoadedBundles();
        canvas = engine::Object::Create("play_canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine::Object* felt = engine::Object::Create("play_background", canvas);
        felt->Rect().StretchToParent();
        felt->AddComponent<engine::Image>()->SetSprite(
            Halcyra::Helpers::SpriteHelper::GetSprite("play_backgrounds/1.png"));
        cardtable::rules::DealRandom random(7);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        record.LoadNormalLevel(4, std::vector<int>(deck.begin(), deck.end()));
        return Deal();
    }
    // A fresh board dealing the record (the last one goes).
    bool Deal() {
        engine::TweenManager::KillAll();
        if (board) engine::Object::Destroy(board->GetObject());
        app.RunFrame(kFrame);
        engine::Object* board_object = engine::Object::Create("board", canvas);
        board_object->Rect().StretchToParent();
        board_object->Rect().SetLocalScale({kBoardScale, kBoardScale, 1});
        board = board_object->AddComponent<SolitaireBoard>();
        board->StartRoutine(board->StartBoard(nullptr, record));
        return true;
    }
    // Until the deal is over and the board takes moves.
    void Settle() {
        for (int i = 0; i < 600 && !board->Available(); ++i) app.RunFrame(kFrame);
        for (int i = 0; i < 60; ++i) app.RunFrame(kFrame);
    }
    // A left-button event at a screen point (y up), as the window sends it.
    void Mouse(Uint32 type, engine::Vec2 screen) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(screen.x);
        const int y = ui->GetRenderer().Height() - static_cast<int>(screen.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        app.HandleEvent(e);
    }
    ~Table() {
        engine::TweenManager::Reset();
        PokerArt::Current() = PokerArt();
        Halcyra::Helpers::SpriteHelper::Clear();
        engine::Bundles().UnloadAll(true);
    }
};

void BM_StillFrame(benchmark::State& state) {
    Table table;
    if (!table.Open()) return state.SkipWithError("no table (bundles built?)");
    table.Settle();
    for (auto _ : state) table.app.RunFrame(kFrame);
    state.counters["builds"] = static_cast<double>(table.ui->Ui().FramesBuilt());
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMicrosecond);

void BM_DragFrame(benchmark::State& state) {
    Table table;
    if (!table.Open()) return state.SkipWithError("no table (bundles built?)");
    table.Settle();
    NormalStack* column = table.board->normal_stacks[3];
    const engine::Vec2 grip = column->current_pokers.back()->GetObject()->Rect().WorldPosition();
    table.Mouse(SDL_MOUSEBUTTONDOWN, grip);
    table.app.RunFrame(kFrame);
    int step = 0;
    for (auto _ : state) {
        ++step;
        const float dx = static_cast<float>(step % 40) * 3.0f;
        table.Mouse(SDL_MOUSEMOTION, {grip.x + dx, grip.y - dx});
        table.app.RunFrame(kFrame);
    }
    table.Mouse(SDL_MOUSEBUTTONUP, grip);
    state.counters["repainted_px"] = static_cast<double>(table.ui->GetRenderer().LastRedrawnArea());
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

void BM_DealFrame(benchmark::State& state) {
    Table table;
    if (!table.Open()) return state.SkipWithError("no table (bundles built?)");
    int frames = 0;
    for (auto _ : state) {
        if (++frames > 90 || table.board->Available()) {  // past the deal: start another
            state.PauseTiming();
            table.Deal();
            frames = 0;
            state.ResumeTiming();
        }
        table.app.RunFrame(kFrame);
    }
}
BENCHMARK(BM_DealFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
