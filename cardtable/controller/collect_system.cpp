#include "cardtable/controller/collect_system.h"

#include <random>
#include <string>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/collect_effect_helper.h"
#include "cardtable/controller/solitaire_board.h"
#include "engine/crypto/guid.h"

namespace {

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

engine::Routine CollectSystem::StartCollectRunning(SolitaireBoard& board, NormalStack& stack,
                                                   float duration) {
    std::vector<NormalPoker*> run = stack.LinkCards();
    board.LinkCards(run);
    if (static_cast<int>(run.size()) < kRunLength) co_return;
    run.resize(kRunLength);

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
    // Claimed at once: a collection choosing while this one's cards are still
    // in the air must take another foundation.
    CollectStack* foundation = CollectStack::FirstFree(board.collect_stacks);
    if (foundation) {
        foundation->ReservePokers(run);
        board.LogEventWithFirstPlay("play_level_collect_stack_" +
                                    std::to_string(foundation->stack_number + 1));
        board.disable_system->Disable(0.25f);
        stack.RemovePokersByLogic(run);
        co_await engine::WaitForSeconds(0.15f);

        board.PlaySound("collect_pre");
        const int count = static_cast<int>(CollectEffectHelper::Enumerators().size());
        const int index = choose_animation ? choose_animation(count) : DrawAnimation(count);
        co_await CollectEffectHelper::CollectRunning(board, *foundation, stack, run, index);

        stack.UpdatePokers();
        stack.RevokePokers();
        stack.NextPoker();
        board.LevelCompletedByAllPokerOpen();
        board.LevelCompletedByAllPokerCollect();
    }

    board.PauseAutoHint(false);
    board.StartAutoHint();
    collect_system_running = false;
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
