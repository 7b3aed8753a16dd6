#pragma once
// CollectStack: one foundation. Receives a finished run card by card; each
// arriving card is worth 10 points.
//
// A collection claims its foundation before the cards fly (ReservePokers):
// the claimed cards count as this foundation's in every save and in the
// undo positions, so a save taken while they are in the air (the row deal
// saves half a second after dealing, a collection takes longer) stores the
// run where it will land rather than losing it, and a second collection
// choosing meanwhile takes the next free foundation.

#include <functional>
#include <vector>

#include "cardtable/board/default_stack.h"

class CollectStack : public DefaultStack {
public:
    using AnimationPoker = std::function<void(NormalPoker*, std::function<void()> completion)>;

    int stack_number = 0;
    std::vector<NormalPoker*> incoming_pokers;  // claimed, still in flight

    void StartStack(BoardContext* board, int number, const std::vector<int>* number_pokers);
    // Free: no card and no claim.
    bool Free() const { return current_pokers.empty() && incoming_pokers.empty(); }
    void ReservePokers(const std::vector<NormalPoker*>& pokers);
    void AppendPoker(NormalPoker* poker, AnimationPoker animation_poker = nullptr);
    void AnimationPokerDefault(NormalPoker* poker, std::function<void()> call_back);
    // Landed cards, then claimed ones: what a save and the undo positions see.
    std::vector<NormalPoker*> SavedPokers() const;

    void StepAppendPokers(const std::vector<NormalPoker*>& pokers) override;
    void StepRemovePokers(const std::vector<NormalPoker*>& pokers) override;
    void StepAppendPoker(NormalPoker* poker) override;
    void StepRemovePoker(NormalPoker* poker) override { StepRemovePokers({poker}); }

    // The first free foundation in board order, or null.
    static CollectStack* FirstFree(const std::vector<CollectStack*>& stacks);
};
