#pragma once
// NextStack: the stock. Lays its cards out in piles of one row each (ten
// cards for ten columns) at the markers "next_stack_1".."next_stack_5" among
// its siblings, and deals a row onto the columns when tapped.

#include <vector>

#include "cardtable/board/default_stack.h"

class NormalStack;

class NextStack : public DefaultStack {
public:
    void StartStack(BoardContext* board, const std::vector<int>* number_pokers);
    void BandingNormalPoker(NormalPoker* poker);
    void UpdatePokers();
    void RevokePokers();
    // The row deal; false (nothing done) when the board or input refuses it
    // or the stock is empty.
    bool DealRow();

    void StepAppendPokers(const std::vector<NormalPoker*>& pokers) override;
    void StepRemovePokers(const std::vector<NormalPoker*>& pokers) override {
        RemoveFromList(pokers);
    }
    void StepAppendPoker(NormalPoker* poker) override;
    void StepRemovePoker(NormalPoker* poker) override { RemoveFromList({poker}); }

    // The slot of stock card i, in the stock's space.
    engine::Vec2 SlotOf(int index) const;

private:
    void Layout(float seconds);
    void PutBack(NormalPoker* poker, int layer_offset);
    void BeginDeal();
    bool DealOne(NormalStack* column);
    void EndDeal();
    engine::Routine DealRunning();
};
