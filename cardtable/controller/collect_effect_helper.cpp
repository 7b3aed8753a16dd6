/*
 * Plays the flight of a collected run to its foundation in one of three styles, picked by index.
 * CollectRunning forwards to the chosen routine, which goes through the cards, lifts each one's
 * layer and hands it to the foundation's AppendPoker, in two styles with a path animation from
 * this file. The cards must already belong to the foundation, since each style skips those it does
 * not contain.
 */
#include "cardtable/controller/collect_effect_helper.h"

#include <algorithm>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/default_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace CollectEffectHelper {

namespace {

// Ends any earlier move of the card first, because two tweens would both write its position. The
// new tween is registered under the same id, so the next move can find and end it in turn. The
// lambdas hold a bare pointer to the card's rect and must not run once the card's object is gone.
void FlyAlong(NormalPoker* poker, std::vector<engine::Vec2> points, float seconds,
              std::function<void()> call_back) {
    engine::RectTransform* rect = &poker->GetObject()->Rect();
    engine::TweenManager::Kill(pile_motion::MoveId(poker));
    engine::Tween::Path<engine::Vec2>(
        [rect] { return rect->anchored_position; },
        [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); }, points, seconds,
        engine::Tween::PathOptions{engine::PathType::CatmullRom, false, 10})
        .SetId(pile_motion::MoveId(poker))
        .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()))
        .OnComplete(std::move(call_back));
}

}  // namespace

// The order is the meaning of CollectRunning's index: 0 default, 1 snake, 2 together.
const std::vector<CollectAnimationRunning>& Enumerators() {
    static const std::vector<CollectAnimationRunning> enumerators = {DefaultRunning, SnakeRunning,
                                                                     TogetherRunning};
    return enumerators;
}

engine::Routine CollectRunning(SolitaireBoard& board, CollectStack& collect_stack,
                               NormalStack& normal_stack, PokerHandles run, int index) {
    const auto& enumerators = Enumerators();
    if (enumerators.empty()) co_return;
    // An index outside the list falls to the nearest end: -1 plays 0 and 7 plays 2. The empty
    // check must come first, as clamp is undefined when its upper bound is below its lower one.
    index = std::clamp(index, 0, static_cast<int>(enumerators.size()) - 1);
    co_await enumerators[static_cast<std::size_t>(index)](board, collect_stack, normal_stack,
                                                          std::move(run));
}

engine::Routine DefaultRunning(SolitaireBoard& board, CollectStack& collect_stack,
                               NormalStack& normal_stack, PokerHandles run) {
    const int layer = board.GetLayer();
    (void)normal_stack;
    for (NormalPoker* poker : LivePokers(run)) {
        // Checked per card after the previous wait, so a card that left the foundation in the
        // meantime is not flown there.
        if (!collect_stack.Contains(poker)) continue;
        pile_motion::LiftLayer(poker, 1.0f, layer + 1);
        collect_stack.AppendPoker(poker);
        board.disable_system->Disable(0.1f);
        co_await engine::WaitForSeconds(0.03f);
    }
}

engine::Routine SnakeRunning(SolitaireBoard& board, CollectStack& collect_stack,
                             NormalStack& normal_stack, PokerHandles run) {
    const int layer = board.GetLayer();
    int order = layer + 14;
    (void)normal_stack;
    for (NormalPoker* poker : LivePokers(run)) {
        if (!collect_stack.Contains(poker)) continue;
        // Layers count down, so earlier cards lie above later ones: thirteen cards get layer + 14
        // down to layer + 2. The 1 s lift matches the flight time in AnimationSnake.
        pile_motion::LiftLayer(poker, 1.0f, order--);
        collect_stack.AppendPoker(poker, AnimationSnake);
        board.disable_system->Disable(0.1f);
        co_await engine::WaitForSeconds(0.05f);
    }
}

engine::Routine TogetherRunning(SolitaireBoard& board, CollectStack& collect_stack,
                                NormalStack& normal_stack, PokerHandles run) {
    (void)normal_stack;
    const int layer = board.GetLayer();
    // If the first card is gone there is no gathering point, so the gathering and its wait are
    // skipped and the remaining cards still fly below.
    if (NormalPoker* first = run.empty() ? nullptr : run.front().Get()) {
        const engine::Vec2 gather = first->LocalPosition();
        int order = layer + 14;
        for (NormalPoker* poker : LivePokers(run)) {
            if (!collect_stack.Contains(poker)) continue;
            pile_motion::LiftLayer(poker, 0.3f, order--);
            pile_motion::KillMotion(poker);
            engine::RectTransform* rect = &poker->GetObject()->Rect();
            engine::Tween::To<engine::Vec2>(
                [rect] { return rect->anchored_position; },
                [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); }, gather, 0.3f)
                .SetId(pile_motion::MoveId(poker))
                .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()));
            board.disable_system->Disable(0.3f);
        }
        // Outlasts the 0.3 s gathering tweens by 0.1 s, so they are done before the flights start.
        co_await engine::WaitForSeconds(0.4f);
    }
    for (NormalPoker* poker : LivePokers(run)) {
        // Membership is tested again because cards may have left the foundation during the wait.
        if (!collect_stack.Contains(poker)) continue;
        pile_motion::LiftLayer(poker, 0.45f, layer + 15);
        collect_stack.AppendPoker(poker, AnimationTogether);
        co_await engine::WaitForSeconds(0.035f);
    }
}

std::vector<engine::Vec2> SnakePath(engine::Vec2 from) {
    // From (100, 200) the path runs through (70, 60) and (30, 90) to (0, 0): the height drops,
    // rises again and then settles, which makes the bend.
    return {from, {0.7f * from.x, 0.3f * from.y}, {0.3f * from.x, 0.45f * from.y}, {0, 0}};
}

void AnimationSnake(NormalPoker* normal_poker, std::function<void()> call_back) {
    if (!normal_poker) return;
    FlyAlong(normal_poker, SnakePath(normal_poker->LocalPosition()), 1.0f, std::move(call_back));
}

void AnimationTogether(NormalPoker* normal_poker, std::function<void()> call_back) {
    if (!normal_poker) return;
    // Two points only, so the card flies straight.
    FlyAlong(normal_poker, {normal_poker->LocalPosition(), {0, 0}}, 0.45f, std::move(call_back));
}

}  // namespace CollectEffectHelper
