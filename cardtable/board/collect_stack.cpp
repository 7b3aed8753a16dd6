#include "cardtable/board/collect_stack.h"

#include <algorithm>

#include "cardtable/board/board_context.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/score_system.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

void CollectStack::StartStack(BoardContext* board, int number,
                              const std::vector<int>* number_pokers) {
    solitaire_board = board;
    stack_number = number;
    for (NormalPoker* poker : current_pokers) engine::Object::Destroy(poker->GetObject());
    current_pokers.clear();
    incoming_pokers.clear();
    if (!number_pokers) return;
    for (int value : *number_pokers) {
        const int card = value < 0 ? -value : value;
        if (card < 1 || card > 52) continue;
        engine::Object* object = engine::Object::Create("normal_poker", GetObject());
        auto* poker = object->AddComponent<NormalPoker>();
        poker->StartPoker(card);
        poker->VisablePokerFront();
        poker->ClearInput();
        poker->CollectPoker();
        current_pokers.push_back(poker);
    }
}

void CollectStack::ReservePokers(const std::vector<NormalPoker*>& pokers) {
    for (NormalPoker* poker : pokers) {
        if (std::find(incoming_pokers.begin(), incoming_pokers.end(), poker) ==
            incoming_pokers.end()) {
            incoming_pokers.push_back(poker);
        }
    }
}

std::vector<NormalPoker*> CollectStack::SavedPokers() const {
    std::vector<NormalPoker*> out = current_pokers;
    out.insert(out.end(), incoming_pokers.begin(), incoming_pokers.end());
    return out;
}

void CollectStack::AppendPoker(NormalPoker* poker, AnimationPoker animation_poker) {
    std::erase(incoming_pokers, poker);
    current_pokers.push_back(poker);
    pile_motion::MoveUnder(poker, GetObject());
    poker->GetObject()->SetAsLastSibling();
    poker->ClearInput();
    engine::Handle<CollectStack> self(this);
    engine::Handle<NormalPoker> card(poker);
    auto arrived = [self, card] {
        CollectStack* stack = self.Get();
        NormalPoker* landed = card.Get();
        if (!stack || !landed) return;
        if (stack->solitaire_board && stack->solitaire_board->score_system) {
            stack->solitaire_board->score_system->AppendScore(landed, 10);
        }
        landed->CollectPoker();
    };
    if (animation_poker) {
        animation_poker(poker, arrived);
    } else {
        AnimationPokerDefault(poker, arrived);
    }
}

void CollectStack::AnimationPokerDefault(NormalPoker* poker, std::function<void()> call_back) {
    engine::RectTransform* rect = &poker->GetObject()->Rect();
    if (!GetObject()->ActiveInHierarchy()) {
        rect->anchored_position = {0, 0};
        if (call_back) call_back();
        return;
    }
    const engine::Vec2 from = rect->anchored_position;
    engine::Tween::Path<engine::Vec2>(
        [rect] { return rect->anchored_position; },
        [rect](const engine::Vec2& p) { rect->anchored_position = p; },
        {engine::Vec2{from.x, -1300}, engine::Vec2{0, 0}}, 1.0f)
        .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()))
        .OnComplete(std::move(call_back));
}

void CollectStack::StepAppendPokers(const std::vector<NormalPoker*>& pokers) {
    const int layer = solitaire_board ? solitaire_board->GetLayer() : 1;
    int i = 0;
    for (NormalPoker* poker : pokers) {
        pile_motion::LiftLayer(poker, kMoveSeconds, layer + i++);
        current_pokers.push_back(poker);
        pile_motion::MoveUnder(poker, GetObject());
        pile_motion::FlyTo(poker, {0, 0}, kMoveSeconds);
        poker->ClearInput();
    }
}

void CollectStack::StepAppendPoker(NormalPoker* poker) {
    StepAppendPokers({poker});
    poker->CollectPoker();
}

void CollectStack::StepRemovePokers(const std::vector<NormalPoker*>& pokers) {
    RemoveFromList(pokers);
    std::erase_if(incoming_pokers, [&](NormalPoker* held) {
        return std::find(pokers.begin(), pokers.end(), held) != pokers.end();
    });
}

CollectStack* CollectStack::FirstFree(const std::vector<CollectStack*>& stacks) {
    for (CollectStack* stack : stacks) {
        if (stack && stack->Free()) return stack;
    }
    return nullptr;
}
