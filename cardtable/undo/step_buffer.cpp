/*
 * Plays recorded changes backwards: cards return to the pile they left, turned cards get their
 * background again, and points are taken off. Handles are resolved at the moment of undo, so a
 * record can outlive its cards and piles. The records here return false, which keeps
 * StepBufferSystem::Undo going until it pops a marker.
 */
#include "cardtable/undo/step_buffer.h"

#include "cardtable/board/board_context.h"
#include "cardtable/board/default_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/score_system.h"

StacksBuffer::StacksBuffer(const std::vector<NormalPoker*>& pokers, DefaultStack* start,
                           DefaultStack* next)
    : start_default_poker(start), next_default_poker(next) {
    normal_pokers.reserve(pokers.size());
    for (NormalPoker* poker : pokers) normal_pokers.emplace_back(poker);
}

std::vector<NormalPoker*> StacksBuffer::Pokers() const {
    std::vector<NormalPoker*> out;
    out.reserve(normal_pokers.size());
    for (const auto& handle : normal_pokers) {
        // Dead cards are left out and the rest keep their order, so the result can be shorter than
        // the recorded run.
        if (NormalPoker* poker = handle.Get()) out.push_back(poker);
    }
    return out;
}

bool StacksBuffer::Undo(BoardContext& board) {
    (void)board;
    const std::vector<NormalPoker*> pokers = Pokers();
    // The piles are handled independently: the cards join the old pile, then leave the new one,
    // and either step runs even if the other pile is gone.
    if (DefaultStack* start = start_default_poker.Get()) start->StepAppendPokers(pokers);
    if (DefaultStack* next = next_default_poker.Get()) next->StepRemovePokers(pokers);
    return false;
}

StackBuffer::StackBuffer(NormalPoker* poker, DefaultStack* start, DefaultStack* next)
    : normal_poker(poker), start_default_poker(start), next_default_poker(next) {}

bool StackBuffer::Undo(BoardContext& board) {
    (void)board;
    NormalPoker* poker = normal_poker.Get();
    if (!poker) return false;
    if (DefaultStack* start = start_default_poker.Get()) start->StepAppendPoker(poker);
    if (DefaultStack* next = next_default_poker.Get()) next->StepRemovePoker(poker);
    return false;
}

OpenPokerBuffer::OpenPokerBuffer(NormalPoker* poker) : normal_poker(poker) {}

bool OpenPokerBuffer::Undo(BoardContext& board) {
    (void)board;
    if (NormalPoker* poker = normal_poker.Get()) poker->OpenPokerBackground();
    return false;
}

bool AppendScoreBuffer::Undo(BoardContext& board) {
    if (board.score_system) board.score_system->ReverseScore(play_score);
    return false;
}
