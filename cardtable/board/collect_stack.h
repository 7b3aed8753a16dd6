#pragma once
// CollectStack: one foundation. Receives a finished run card by card; each
// arriving card is worth 10 points.
//
// The foundation's list is the game state; a flight only shows it. A card is
// listed, and its 10 points credited, the moment it is claimed (ClaimPokers,
// or AppendPoker for a card not yet claimed), so a save, an undo or the win
// check taken while it is still in the air sees it where it will land, and a
// second collection choosing meanwhile takes the next free foundation. Until
// a card lands its points are held back from the score label only.

#include <functional>
#include <vector>

#include "cardtable/board/default_stack.h"

class CollectStack : public DefaultStack {
public:
    using AnimationPoker = std::function<void(NormalPoker*, std::function<void()> completion)>;

    int stack_number = 0;
    std::vector<NormalPoker*> flying_pokers;  // listed, still in the air

    void StartStack(BoardContext* board, int number, const std::vector<int>* number_pokers);
    bool Free() const { return current_pokers.empty(); }
    // Lists the cards and credits 10 points each; with `flying` their points
    // stay off the label until each lands, without it they are placed at once.
    void ClaimPokers(const std::vector<NormalPoker*>& pokers, bool flying);
    // Flies the card in (claiming it first when it is not listed yet).
    void AppendPoker(NormalPoker* poker, AnimationPoker animation_poker = nullptr);
    void AnimationPokerDefault(NormalPoker* poker, std::function<void()> call_back);

    void StepAppendPokers(const std::vector<NormalPoker*>& pokers) override;
    void StepRemovePokers(const std::vector<NormalPoker*>& pokers) override;
    void StepAppendPoker(NormalPoker* poker) override;
    void StepRemovePoker(NormalPoker* poker) override { StepRemovePokers({poker}); }

    // The first free foundation in board order, or null.
    static CollectStack* FirstFree(const std::vector<CollectStack*>& stacks);

private:
    // Ends the card's flight: its held points reach the label. False when
    // the card was not flying here.
    bool Land(NormalPoker* poker);
};
