/*
 * Keeps a foundation's card list, its score credit and the flights of arriving cards in step.
 * ClaimPokers lists and credits cards, AppendPoker starts a flight, and Land ends it, either on
 * arrival or when a step takes the card back. The list of flying cards ties these together: a
 * card's held points are released only while it is on that list.
 */
#include "cardtable/board/collect_stack.h"

#include <algorithm>

#include "cardtable/board/board_context.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/score_system.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

void CollectStack::StartStack(BoardContext* board, int number,
                              const std::vector<int>* number_pokers) {
    solitaire_board = board;
    stack_number = number;
    DestroyPokers();
    // These are plain pointers to the pile's former cards, so the list must not outlive them.
    flying_pokers.clear();
    // Without values the foundation simply starts empty.
    if (!number_pokers) return;
    for (int value : *number_pokers) {
        NormalPoker* poker = CreatePoker(value);
        if (!poker) continue;
        poker->VisablePokerFront();
        poker->ClearInput();
        poker->CollectPoker();
        current_pokers.push_back(poker);
    }
}

void CollectStack::ClaimPokers(const std::vector<NormalPoker*>& pokers, bool flying) {
    ScoreSystem* score = solitaire_board ? solitaire_board->score_system : nullptr;
    for (NormalPoker* poker : pokers) {
        // Skipping cards already listed lets a whole run be claimed first and each card be
        // appended later without a second credit: thirteen cards give 130 points once.
        if (!poker || Contains(poker)) continue;
        current_pokers.push_back(poker);
        poker->ClearInput();
        // A flying card is only listed here and stays where it is; AppendPoker moves it under this
        // pile when its flight begins.
        if (flying) {
            flying_pokers.push_back(poker);
            if (score) score->AppendHeldScore(10);
        } else {
            if (score) score->AppendScore(poker, 10);
            pile_motion::MoveUnder(poker, GetObject());
            pile_motion::FlyTo(poker, {0, 0}, 0);
            poker->VisablePokerFront();
            poker->CollectPoker();
        }
    }
}

void CollectStack::AppendPoker(NormalPoker* poker, AnimationPoker animation_poker) {
    ClaimPokers({poker}, true);
    pile_motion::MoveUnder(poker, GetObject());
    poker->GetObject()->SetAsLastSibling();
    poker->ClearInput();
    // The flight may outlast the pile or the card, so the callback holds handles and gives up if
    // either one is gone.
    engine::Handle<CollectStack> self(this);
    engine::Handle<NormalPoker> card(poker);
    auto arrived = [self, card] {
        CollectStack* stack = self.Get();
        NormalPoker* landed = card.Get();
        if (!stack || !landed) return;
        // An undo may have taken the card back while it flew; its points
        // went back with it.
        if (!stack->Land(landed)) return;
        landed->CollectPoker();
    };
    if (animation_poker) {
        // A custom animation has to call the completion itself; until then the card counts as
        // flying and its points stay off the label.
        animation_poker(poker, arrived);
    } else {
        AnimationPokerDefault(poker, arrived);
    }
}

// Removing the card from the flying list is what makes the release happen once: a second call for
// the same card finds nothing, returns false and leaves the score alone.
bool CollectStack::Land(NormalPoker* poker) {
    const auto found = std::find(flying_pokers.begin(), flying_pokers.end(), poker);
    if (found == flying_pokers.end()) return false;
    flying_pokers.erase(found);
    if (solitaire_board && solitaire_board->score_system) {
        solitaire_board->score_system->ReleaseHeldScore(10);
    }
    return true;
}

void CollectStack::AnimationPokerDefault(NormalPoker* poker, std::function<void()> call_back) {
    engine::RectTransform* rect = &poker->GetObject()->Rect();
    // On an inactive pile the card is placed at once and the callback runs before this method
    // returns, so the card has already landed when AppendPoker ends.
    if (!GetObject()->ActiveInHierarchy()) {
        rect->SetAnchoredPosition({0, 0});
        if (call_back) call_back();
        return;
    }
    const engine::Vec2 from = rect->anchored_position;
    // Ends an earlier motion under the same id first, otherwise two tweens would write the same
    // position.
    engine::TweenManager::Kill(pile_motion::MoveId(poker));
    // The path keeps the card's starting x down to y = -1300, then goes to the pile's origin,
    // taking one second in all.
    engine::Tween::Path<engine::Vec2>(
        [rect] { return rect->anchored_position; },
        [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); },
        {engine::Vec2{from.x, -1300}, engine::Vec2{0, 0}}, 1.0f)
        .SetId(pile_motion::MoveId(poker))
        .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()))
        .OnComplete(std::move(call_back));
}

void CollectStack::StepAppendPokers(const std::vector<NormalPoker*>& pokers) {
    int i = 0;
    for (NormalPoker* poker : pokers) {
        TakePoker(poker, i++);
        pile_motion::FlyTo(poker, {0, 0}, kMoveSeconds);
        poker->ClearInput();
    }
}

void CollectStack::StepAppendPoker(NormalPoker* poker) {
    StepAppendPokers({poker});
    // The single-card form also marks the card as collected, which the list form does not do.
    poker->CollectPoker();
}

void CollectStack::StepRemovePokers(const std::vector<NormalPoker*>& pokers) {
    RemoveFromList(pokers);
    // Cards still in the air are landed now, so their held points do not stay behind, and a late
    // arrival callback finds them gone and does nothing. For cards that had already landed this
    // has no effect.
    for (NormalPoker* poker : pokers) Land(poker);
}

CollectStack* CollectStack::FirstFree(const std::vector<CollectStack*>& stacks) {
    for (CollectStack* stack : stacks) {
        if (stack && stack->Free()) return stack;
    }
    return nullptr;
}
