#pragma once
// ScoreSystem: the score and its counting title-bar label.
//
// The score never falls below 0. The label does not jump: each change starts
// one counting routine that closes the gap a tenth at a time (one point at a
// time for the last ten, and one point per step downwards), so several
// changes in a row simply count faster.
//
// Points can be held back from the label: a collected card's 10 points are
// in the score the moment its run is claimed (saves and undo read the
// score), but the label counts them only when the card lands.

#include "engine/routine/behaviour.h"

class BoardContext;
class NormalPoker;
namespace engine {
class Text;
}

class ScoreSystem : public engine::Behaviour {
public:
    static constexpr float kCountStep = 0.02f;  // seconds per label step
    static constexpr const char* kLabelPath = "main_canvas/title_layouts/mode_layouts/score_label";

    BoardContext* solitaire_board = nullptr;
    engine::Text* score_label = nullptr;  // owned by the screen
    int total_score = 0;
    int visable_score = 0;  // the number the label shows while it counts
    int held_score = 0;     // in the score, not yet counted on the label

    void StartScore(BoardContext* board, int score);
    // The card is not used; the signature matches the foundation's call.
    void AppendScore(NormalPoker* poker, int play_score);
    void AppendScore(int play_score, float duration);
    void ReverseScore(int play_score);
    // Adds to the score without counting the label yet; the release counts
    // them.
    void AppendHeldScore(int play_score);
    void ReleaseHeldScore(int play_score);
    // What the label counts towards.
    int ShownTarget() const;
    // Sets the score directly and starts the label count (turning a card,
    // the time bonus).
    void SetScore(int score);

    engine::Routine UpdateScoreRunning(float duration);
    // One step of the label count; false once the label shows the score.
    bool StepVisableScore();

private:
    void Show() const;
    void StartCount(float duration);
};
