/*
 * Takes a finished run off a column and puts it on a foundation, at once for a restored board or
 * behind an animation during play. Both ways meet in one claim that changes the piles, the undo
 * records and the uncovered card in a single call with no wait inside it. The animated way is a
 * coroutine: it holds the input, waits, checks the run again, claims it, then shows the result and
 * saves. The run's cards cross a wait as handles, not as pointers.
 */
#include "cardtable/controller/collect_system.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/score_system.h"
#include "cardtable/controller/collect_effect_helper.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/rules/board.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/crypto/guid.h"

namespace {

// The distribution includes both ends, so a count of 3 draws 0, 1 or 2. The count must be at least
// 1, or the range would be empty.
int DrawAnimation(int count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, count - 1)(random);
}

}  // namespace

bool CollectSystem::NextLinkCards(const NormalStack& stack) {
    return stack.LinkCards().size() > kRunLength - 1;
}

void CollectSystem::StartCollect(SolitaireBoard& board, NormalStack& stack, float duration) {
    StartRoutine(StartCollectRunning(board, stack, duration));
}

engine::Routine CollectSystem::StartCollect(SolitaireBoard& board) {
    for (NormalStack* stack : board.normal_stacks) {
        co_await StartCollectRunning(board, *stack, 0);
    }
}

NormalPoker* CollectSystem::ClaimRun(SolitaireBoard& board, NormalStack& stack,
                                     CollectStack& foundation, const std::vector<NormalPoker*>& run,
                                     bool flying) {
    // The run leaves the column first, so that the turn further down finds the uncovered card on
    // top.
    stack.RemovePokersByLogic(run);
    if (board.step_buffer_system) {
        for (NormalPoker* poker : run) {
            board.step_buffer_system->Append<AppendScoreBuffer>(10);
            board.step_buffer_system->Append<StackBuffer>(poker, &stack, &foundation);
        }
    }
    foundation.ClaimPokers(run, flying);
    NormalPoker* turned = stack.TurnTopByLogic(flying);
    if (turned && !flying) turned->VisablePokerFront();
    // An animated claim leaves refreshing the column to StartCollectRunning, which does it after
    // the flights.
    if (!flying) {
        stack.UpdatePokers();
        stack.UpdateLayouts();
    }
    return turned;
}

void CollectSystem::ClaimFinishedRuns(SolitaireBoard& board) {
    for (NormalStack* stack : board.normal_stacks) {
        if (!cardtable::rules::HasFinishedRun(stack->ToRules())) continue;
        CollectStack* foundation = CollectStack::FirstFree(board.collect_stacks);
        // Claims use foundations up, so when none is free for this column the later ones need not
        // be tried.
        if (!foundation) return;
        std::vector<NormalPoker*> run = stack->LinkCards();
        // LinkCards starts at the column's top, so cutting the tail keeps the Ace end of a longer
        // sequence.
        run.resize(kRunLength);
        ClaimRun(board, *stack, *foundation, run, false);
    }
}

namespace {

// The run is still the column's top, as it was found (an undo in the wait
// before the claim may have taken a card back).
bool StillOnTop(const NormalStack& stack, const std::vector<NormalPoker*>& run) {
    if (stack.current_pokers.size() < run.size()) return false;
    // The run is listed Ace first and the column top last, so the run is compared backwards: A 2 3
    // matches a column ending in 3 2 A.
    return std::equal(run.rbegin(), run.rend(), stack.current_pokers.end() - std::ssize(run));
}

}  // namespace

engine::Routine CollectSystem::StartCollectRunning(SolitaireBoard& board, NormalStack& stack,
                                                   float duration) {
    std::vector<NormalPoker*> found = stack.LinkCards();
    board.LinkCards(found);
    if (static_cast<int>(found.size()) < kRunLength) co_return;
    found.resize(kRunLength);
    // Held by handle over the waits: the cards may go with the game.
    const PokerHandles run_handles = ToHandles(found);

    if (board.goal_system) board.goal_system->SetGameWaiting(true);
    const std::string key = "collect_system_" + engine::NewGuid();
    board.disable_system->Disable(key);
    collect_system_running = true;
    ++in_flight_;
    if (duration > 0) {
        co_await engine::WaitForSeconds(duration);
    } else {
        co_await engine::NextFrame();
    }

    board.PauseAutoHint(true);
    const std::vector<NormalPoker*> run = LivePokers(run_handles);
    // Choosing the foundation and claiming it happen with no wait between, so two collections
    // cannot pick the same one.
    CollectStack* foundation = run.size() == run_handles.size() && StillOnTop(stack, run)
                                   ? CollectStack::FirstFree(board.collect_stacks)
                                   : nullptr;
    if (foundation) {
        // The game changes whole here: the run on its foundation, its points,
        // the uncovered card turned and every undo record. What follows only
        // shows it, so a save or an undo at any later frame sees a finished
        // collection.
        engine::Handle<NormalPoker> turned(ClaimRun(board, stack, *foundation, run, true));
        board.LogEventWithFirstPlay("play_level_collect_stack_" +
                                    std::to_string(foundation->stack_number + 1));
        board.disable_system->Disable(0.25f);
        co_await engine::WaitForSeconds(0.15f);

        board.PlaySound("collect_pre");
        const int count = static_cast<int>(CollectEffectHelper::Enumerators().size());
        const int index = choose_animation ? choose_animation(count) : DrawAnimation(count);
        co_await CollectEffectHelper::CollectRunning(board, *foundation, stack, run_handles, index);

        stack.UpdatePokers();
        stack.RevokePokers();
        if (turned) {
            NormalPoker* card = turned.Get();
            // During the flights an undo may have turned the card back or moved it; then it is not
            // shown, but the held points are still released.
            if (card && card->poker_opening && stack.Contains(card)) stack.ShowTurnedPoker(card);
            board.score_system->ReleaseHeldScore(10);
        }
        board.LevelCompletedByAllPokerOpen();
        board.LevelCompletedByAllPokerCollect();
    }

    board.PauseAutoHint(false);
    board.StartAutoHint();
    collect_system_running = false;
    // The count drops before the last wait, so CollectionRunning can answer false while the input
    // is still held.
    --in_flight_;
    co_await engine::WaitForSeconds(0.7f);

    board.disable_system->Release(key);
    board.SaveBoard();
    if (board.goal_system) {
        board.goal_system->SetGameWaiting(false);
        board.goal_system->StartCollectStack();
        board.goal_system->StartClearStack();
    }
}
