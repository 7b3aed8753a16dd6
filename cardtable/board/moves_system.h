#pragma once
// MovesSystem: the move count and its title-bar label.
//
// Counted moves: a tap or drag move, a row deal, an undo. Past 150 moves the
// player record marks the game as played the easy way (level_easy), and every
// tenth move is reported to analytics in the player's first game.

#include "engine/core/component.h"

class BoardContext;
namespace engine {
class Text;
}

class MovesSystem : public engine::Component {
public:
    static constexpr int kEasyMoveThreshold = 150;  // moves above this set level_easy
    static constexpr const char* kLabelPath = "main_canvas/title_layouts/mode_layouts/moves_label";

    int play_moves = 0;
    engine::Text* timing_label = nullptr;  // found at StartMoves; owned by the screen

    void StartMoves(BoardContext* board, int moves);
    void AppendStep(BoardContext* board);

private:
    void Show() const;
};
