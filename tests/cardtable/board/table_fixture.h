#pragma once
// A headless table for the board and undo tests: a seeded deal on a
// TableBoard, frames stepped by hand.

#include <memory>
#include <vector>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/table_board.h"
#include "cardtable/records/game_data.h"
#include "cardtable/rules/deal.h"
#include "engine/app/app.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"

struct TableFixture {
    explicit TableFixture(std::uint64_t seed = 7, int suits = 1) {
        GameData::ResetForTests();
        app.Init();
        root = engine::Object::Create("board");
        board = root->AddComponent<TableBoard>();
        board->StartTable(Deal(seed, suits));
    }
    ~TableFixture() { engine::TweenManager::Reset(); }

    static SolitaireStart Deal(std::uint64_t seed, int suits) {
        cardtable::rules::DealRandom random(seed);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(suits, std::vector<int>(deck.begin(), deck.end()));
        return record;
    }

    void Settle(float seconds = 1.6f) {
        for (float t = 0; t < seconds; t += 0.05f) app.RunFrame(0.05f);
    }

    // Drags the top `count` cards of column `from` onto column `to` with the
    // real drag path: pick up the card, let go over the target's top card.
    void DragRun(int from, int count, int to) {
        NormalStack* source = board->normal_stacks[from];
        NormalPoker* card = source->current_pokers[source->current_pokers.size() - count];
        NormalStack* target = board->normal_stacks[to];
        const engine::Vec2 start = card->GetObject()->Rect().WorldPosition();
        const engine::Vec2 over =
            target->current_pokers.empty()
                ? target->GetObject()->Rect().WorldPosition()
                : target->current_pokers.back()->GetObject()->Rect().WorldPosition();
        source->BeginDrag(card, start);
        source->DragTo(over);
        source->EndDrag(over);
    }

    engine::App app{engine::AppOptions::Headless()};
    engine::Object* root = nullptr;
    TableBoard* board = nullptr;
};
