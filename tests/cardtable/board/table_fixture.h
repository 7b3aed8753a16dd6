#pragma once
// A headless table for the board and undo tests: a seeded deal played on the
// one board (SolitaireBoard) until its deal animation has ended, frames
// stepped by hand.

#include <cstdint>

#include "../controller/board_fixture.h"

struct TableFixture : BoardFixture {
    explicit TableFixture(std::uint64_t seed = 7, int suits = 1) {
        StartAndSettle(Deal(seed, suits));
        saves_at_start = board->save_count;
    }
    // Plays another record on the same board.
    void StartTable(const SolitaireStart& record) {
        StartAndSettle(record);
        saves_at_start = board->save_count;
    }
    void Settle(float seconds = 1.6f) { Step(seconds, 0.05f); }
    // Saves made since the game was ready (the start makes one).
    int SavesSinceStart() const { return board->save_count - saves_at_start; }

    int saves_at_start = 0;
};
