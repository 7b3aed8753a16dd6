/*
 * Keeps the score and a label that counts towards it. total_score changes at once, while the label
 * aims at the total minus held_score. Changes other than a hold go through StartCount, which runs
 * the count or jumps to its end.
 */
#include "cardtable/board/score_system.h"

#include <algorithm>
#include <string>

#include "cardtable/board/board_context.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

void ScoreSystem::StartScore(BoardContext* board, int score) {
    solitaire_board = board;
    total_score = std::max(0, score);
    held_score = 0;
    visable_score = total_score;
    score_label = board ? board->FindLabel(kLabelPath) : nullptr;
    Show();
}

void ScoreSystem::AppendScore(NormalPoker* poker, int play_score) {
    (void)poker;
    AppendScore(play_score, kCountStep);
}

void ScoreSystem::AppendScore(int play_score, float duration) {
    total_score = std::max(0, total_score + play_score);
    StartCount(duration);
}

void ScoreSystem::ReverseScore(int play_score) {
    total_score = std::max(0, total_score - play_score);
    StartCount(kCountStep);
}

void ScoreSystem::AppendHeldScore(int play_score) {
    total_score = std::max(0, total_score + play_score);
    // No count starts here; the label catches up when ReleaseHeldScore lowers the hold.
    held_score += play_score;
}

void ScoreSystem::ReleaseHeldScore(int play_score) {
    held_score = std::max(0, held_score - play_score);
    StartCount(kCountStep);
}

int ScoreSystem::ShownTarget() const {
    return std::max(0, total_score - held_score);
}

void ScoreSystem::SetScore(int score) {
    total_score = std::max(0, score);
    StartCount(kCountStep);
}

bool ScoreSystem::StepVisableScore() {
    const int target = ShownTarget();
    if (visable_score == target) return false;
    const int gap = target - visable_score;
    // A gap of 45 adds 4, leaving 41; from 10 down the label climbs by ones, so it cannot
    // overshoot. A falling score drops by one per step, whatever the gap.
    if (gap > 10) {
        visable_score += gap / 10;
    } else if (gap >= 1) {
        visable_score += 1;
    } else {
        visable_score -= 1;
    }
    Show();
    return true;
}

// The target is read again at each step, so a change during the count is followed.
engine::Routine ScoreSystem::UpdateScoreRunning(float duration) {
    while (StepVisableScore()) co_await engine::WaitForSeconds(duration);
}

void ScoreSystem::StartCount(float duration) {
    // A score change on a board that is not in the tree (tests, a closing
    // screen) still lands; only the label's count needs a live host.
    if (GetObject() && GetObject()->ActiveInHierarchy() && !IsDestroying()) {
        StartRoutine(UpdateScoreRunning(duration));
    } else {
        visable_score = ShownTarget();
        Show();
    }
}

void ScoreSystem::Show() const {
    if (score_label) score_label->SetText(std::to_string(visable_score));
}
