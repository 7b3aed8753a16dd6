#pragma once
// A headless play board for the controller tests: a SolitaireBoard on its
// own object (no play screen), started from a chosen record, frames stepped
// by hand, and the four events logged in the order they came.

#include <optional>
#include <string>
#include <vector>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/score_system.h"
#include "cardtable/controller/collect_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/saved_game_check.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"

// The board's last save read back with the shape check only: the test boards
// hold a few cards, not a real deal, so the resume check would refuse them.
inline std::optional<SolitaireStart> ReadSavedText(const std::string& text) {
    const auto json = SolitaireStart::Json::parse(text, nullptr, false);
    if (!CheckSavedGame(json)) return std::nullopt;
    return SolitaireStart(text);
}
inline std::optional<SolitaireStart> ReadBoardSave() {
    return ReadSavedText(GameData::Get().string_play_data);
}

struct BoardFixture {
    BoardFixture() {
        GameData::ResetForTests();
        app.Init();
        root = engine::Object::Create("background_canvas");
        board = root->AddComponent<SolitaireBoard>();
        board->level_ready_event.AddListener([this](bool restored) {
            events.push_back(restored ? "ready(true)" : "ready(false)");
            ready_at = clock;
        });
        board->level_start_event.AddListener([this] { events.push_back("start"); });
        board->level_completed_event.AddListener([this] { events.push_back("completed"); });
        board->level_result_event.AddListener([this](const SolitaireResult& r) {
            events.push_back(r.level_completed ? "result(won)" : "result(not won)");
            results.push_back(r);
        });
    }
    ~BoardFixture() { engine::TweenManager::Reset(); }

    void Start(const SolitaireStart& record) {
        ready_at = -1;
        board->StartRoutine(board->StartBoard(nullptr, record));
    }
    void Step(float seconds, float delta = 0.01f) {
        for (float t = 0; t < seconds - delta * 0.5f; t += delta) {
            app.RunFrame(delta);
            clock += delta;
        }
    }
    // Starts and runs the start animation to its end.
    void StartAndSettle(const SolitaireStart& record) {
        Start(record);
        for (int i = 0; i < 400 && ready_at < 0; ++i) Step(0.01f);
        Step(0.3f);
    }

    // A fresh game from a seeded shuffle.
    static SolitaireStart Deal(std::uint64_t seed, int suits) {
        cardtable::rules::DealRandom random(seed);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(suits, std::vector<int>(deck.begin(), deck.end()));
        return record;
    }

    // A saved game from explicit piles (signed columns, as saved).
    static SolitaireStart Saved(std::vector<std::vector<int>> columns, std::vector<int> stock,
                                std::vector<std::vector<int>> foundations, int suits = 1) {
        SolitaireStart record;
        record.suit_number = suits;
        columns.resize(10);
        record.normal_pokers = std::move(columns);
        record.next_hide_pokers = std::move(stock);
        record.collect_pokers = std::move(foundations);
        record.reverse_clone_data = true;
        return record;
    }
    // Spades K down to `low`, face-up, as a column lists them (bottom first).
    static std::vector<int> Run(int high, int low) {
        std::vector<int> out;
        for (int n = high; n >= low; --n) out.push_back(n);
        return out;
    }
    static std::vector<int> FullRun() { return Run(13, 1); }

    // Drags the top `count` cards of column `from` onto column `to` through
    // the column's drag entry points.
    void DragRun(int from, int count, int to) {
        board->normal_stacks[from]->DragRunOnto(static_cast<std::size_t>(count),
                                                *board->normal_stacks[to]);
    }

    int FoundationCount(int index) const {
        return static_cast<int>(board->collect_stacks[index]->current_pokers.size());
    }

    engine::App app{engine::AppOptions::Headless()};
    engine::Object* root = nullptr;
    SolitaireBoard* board = nullptr;
    std::vector<std::string> events;
    std::vector<SolitaireResult> results;
    float clock = 0;
    float ready_at = -1;
};
