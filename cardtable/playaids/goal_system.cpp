#include "cardtable/playaids/goal_system.h"

#include <vector>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/goals/level_goal.h"
#include "engine/app/time.h"

using cardtable::goals::GoalVerdict;

void GoalSystem::StartGoalSystem(SolitaireBoard& board, const std::string& string_goal) {
    StopAllRoutines();
    board_ = board.GetHandle<SolitaireBoard>();
    goal_running = false;
    game_waiting_ = false;
    tracker = cardtable::goals::GoalTracker(
        cardtable::goals::ParseGoalLine(string_goal).value_or(cardtable::goals::LevelGoal{}));
}

void GoalSystem::UpdateStep(int moves) {
    if (HasGoal()) tracker.UpdateStep(moves);
}

void GoalSystem::UpdateSeconds(int seconds) {
    if (HasGoal()) tracker.UpdateSeconds(seconds);
}

void GoalSystem::StartClearStack() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal()) return;
    Apply(tracker.StartClearStack(cardtable::goals::CountEmptyColumns(board->Snapshot()),
                                  board->solitaire_playing));
}

void GoalSystem::StartCollectStack() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal()) return;
    Apply(tracker.StartCollectStack(cardtable::goals::CountFilledFoundations(board->Snapshot()),
                                    board->solitaire_playing));
}

void GoalSystem::Update() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal() || tracker.Ended()) return;
    const bool locked = board->disable_system && !board->disable_system->Available();
    const bool settling = game_waiting_ || board->CollectionRunning() || locked;
    Apply(tracker.Step(engine::Time::DeltaTime(), board->solitaire_playing, settling));
}

void GoalSystem::Apply(GoalVerdict verdict) {
    SolitaireBoard* board = board_.Get();
    if (!board || verdict == GoalVerdict::kNone) return;
    if (verdict == GoalVerdict::kFailed) {
        board->LevelFaild(true);
        board->solitaire_playing = false;
        return;
    }
    board->solitaire_playing = false;
    if (!goal_running) {
        goal_running = true;
        StartRoutine(GoalReachedRunning());
    }
}

engine::Routine GoalSystem::LevelCompleted(SolitaireBoard& board, bool& raised_result) {
    raised_result = false;
    if (!HasGoal()) co_return;
    // An event level is won through its own sequence. It runs on this
    // component rather than inside the board's win sequence, because raising
    // the result stops every routine of the board, the awaiting one included.
    raised_result = true;
    board_ = board.GetHandle<SolitaireBoard>();
    if (!goal_running) {
        goal_running = true;
        StartRoutine(GoalReachedRunning());
    }
}

engine::Routine GoalSystem::GoalReachedRunning() {
    SolitaireBoard* board = board_.Get();
    if (!board) co_return;
    if (board->timing_system) board->timing_system->PauseTiming();
    if (board->seams.orientation_disable) board->seams.orientation_disable();
    board->PlaySound("goal_completed");
    if (board->disable_system) board->disable_system->Disable(kReachedLockKey);
    co_await engine::WaitForSeconds(kReachedSeconds);
    board = board_.Get();
    if (!board) co_return;
    if (board->disable_system) board->disable_system->Release(kReachedLockKey);
    std::vector<NormalPoker*> cards;
    for (CollectStack* stack : board->collect_stacks) {
        cards.insert(cards.end(), stack->current_pokers.begin(), stack->current_pokers.end());
    }
    for (NormalStack* stack : board->normal_stacks) {
        cards.insert(cards.end(), stack->current_pokers.begin(), stack->current_pokers.end());
    }
    if (board->next_stack) {
        cards.insert(cards.end(), board->next_stack->current_pokers.begin(),
                     board->next_stack->current_pokers.end());
    }
    board->LevelCompletedWithLogic(cards);
    goal_running = false;
}
