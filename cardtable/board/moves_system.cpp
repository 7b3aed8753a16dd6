/*
 * Counts moves, shows the count and passes it on to the board. StartMoves sets the count and finds
 * the label, so it must run before AppendStep can show anything.
 */
#include "cardtable/board/moves_system.h"

#include <string>

#include "cardtable/board/board_context.h"
#include "cardtable/records/game_data.h"
#include "engine/ui/text.h"

void MovesSystem::StartMoves(BoardContext* board, int moves) {
    play_moves = moves < 0 ? 0 : moves;
    timing_label = board ? board->FindLabel(kLabelPath) : nullptr;
    Show();
    if (board) board->GoalUpdateStep(play_moves);
}

void MovesSystem::AppendStep(BoardContext* board) {
    ++play_moves;
    Show();
    if (!board) return;
    board->GoalUpdateStep(play_moves);
    // The comparison is strict: move 150 leaves the flag alone and move 151 sets it.
    if (play_moves > kEasyMoveThreshold) GameData::Get().level_easy = true;
    if (play_moves % 10 == 0) {
        board->LogEventWithFirstPlay("play_level_moves_" + std::to_string(play_moves));
    }
}

void MovesSystem::Show() const {
    if (timing_label) timing_label->SetText(std::to_string(play_moves));
}
