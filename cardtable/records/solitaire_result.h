#pragma once
// The outcome of one game, raised by the board when the game ends. A win fills
// the time stamp, suit count, moves, seconds and score; a game that ends
// without a win fills only the time stamp and the two flags. The three
// new-best flags are filled in later by the statistics.

#include <cstdint>

struct SolitaireResult {
    std::int64_t play_ticks = 0;  // ticks of the game clock when the game ended
    int suit_number = 0;
    bool level_completed = false;
    bool level_faild = false;  // an event-level goal limit ran out
    int play_moves = 0;
    int play_second = 0;
    int play_score = 0;
    bool play_score_record = false;
    bool play_moves_record = false;
    bool play_second_record = false;
};
