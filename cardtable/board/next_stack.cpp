/*
 * Holds the undealt cards, lays them out in row-sized groups and deals one row per tap. DealRow
 * checks the locks, BeginDeal does the once-per-row work, DealOne moves a card to each column in
 * turn, and EndDeal settles the remaining stock. The row is dealt by a routine with short waits
 * when the object is active, and in one go otherwise. Undo brings cards back through PutBack,
 * which reverses what dealing did to them.
 */
#include "cardtable/board/next_stack.h"

#include <string>

#include "cardtable/board/board_context.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/step_recorder.h"
#include "cardtable/board/timing_system.h"
#include "engine/core/object.h"

void NextStack::StartStack(BoardContext* board, const std::vector<int>* number_pokers) {
    solitaire_board = board;
    DestroyPokers();
    // The old cards are already destroyed at this point, so a null list leaves an empty stock.
    if (!number_pokers) return;
    for (int value : *number_pokers) {
        NormalPoker* poker = CreatePoker(value);
        if (!poker) continue;
        current_pokers.push_back(poker);
        BandingNormalPoker(poker);
        poker->VisablePokerBackground();
    }
    UpdatePokers();
}

void NextStack::BandingNormalPoker(NormalPoker* poker) {
    // Clears whatever handlers the card carried before, so a card returned from a column can no
    // longer be dragged and a tap on it deals a row.
    poker->ClearInput();
    poker->on_click = [this](NormalPoker*) { DealRow(); };
}

engine::Vec2 NextStack::SlotOf(int index) const {
    const int columns = solitaire_board && solitaire_board->normal_stacks.size() >= 2
                            ? static_cast<int>(solitaire_board->normal_stacks.size())
                            : 1;
    // With ten columns, card 23 is in group 2 and so belongs at marker next_stack_3.
    const int group = index / columns;
    engine::Object* parent = GetObject()->Parent();
    engine::Vec2 slot{0, 0};
    // A missing marker keeps the previous group's place.
    for (int k = 0; k <= group && parent; ++k) {
        if (engine::Object* marker = parent->Find("next_stack_" + std::to_string(k + 1))) {
            slot = GetObject()->Rect().ScreenToLocal(marker->Rect().WorldPosition());
        }
    }
    return slot;
}

void NextStack::Layout(float seconds) {
    if (!solitaire_board || solitaire_board->normal_stacks.empty()) return;
    for (std::size_t i = 0; i < current_pokers.size(); ++i) {
        NormalPoker* poker = current_pokers[i];
        const engine::Vec2 slot = SlotOf(static_cast<int>(i));
        // The resting slot is stored at once, even when the card takes time to fly there.
        poker->start_local_position = {slot.x, slot.y, 0};
        pile_motion::FlyTo(poker, slot, seconds);
    }
}

void NextStack::UpdatePokers() {
    Layout(0);
}

void NextStack::RevokePokers() {
    Layout(kMoveSeconds);
}

bool NextStack::DealRow() {
    BoardContext* board = solitaire_board;
    if (!board || !board->Available() || current_pokers.empty()) return false;
    if (board->disable_system && !board->disable_system->Available()) return false;
    // Runs before the first card moves, so its lock already refuses a second tap while the routine
    // is dealing.
    BeginDeal();
    if (GetObject()->ActiveInHierarchy()) {
        StartRoutine(DealRunning());
    } else {
        // Outside the live tree there are no frames to wait for: deal at once.
        for (NormalStack* column : board->normal_stacks) {
            if (!DealOne(column)) break;
        }
        EndDeal();
        board->SaveBoard();
    }
    return true;
}

void NextStack::BeginDeal() {
    BoardContext* board = solitaire_board;
    if (board->timing_system) board->timing_system->ResumeTiming();
    board->StopHint();
    if (board->disable_system) {
        board->disable_system->Disable(0.6f);
        board->disable_system->DisableDrag(0.6f);
    }
    // The whole row counts as one move and one user step, however many cards are dealt. The step
    // is recorded before DealOne records the cards.
    if (board->moves_system) board->moves_system->AppendStep(board);
    if (board->step_recorder) board->step_recorder->RecordUserStep();
    board->PlaySound("send_card");
}

bool NextStack::DealOne(NormalStack* column) {
    if (current_pokers.empty()) return false;
    BoardContext* board = solitaire_board;
    // Dealing takes the back of the list, so the cards that stay keep their index and with it
    // their slot.
    NormalPoker* poker = current_pokers.back();
    current_pokers.pop_back();
    board->OpenPoker(poker);
    if (board->step_recorder) {
        board->step_recorder->RecordStack(poker, this, column);
    }
    column->AppendPokers({poker});
    column->UpdatePokers();
    return true;
}

void NextStack::EndDeal() {
    BoardContext* board = solitaire_board;
    RevokePokers();
    board->StartAutoHint();
    // The undo lock lasts as long as the 0.25 s flights that RevokePokers has just started.
    if (board->disable_system) board->disable_system->DisableUndo(0.25f);
}

engine::Routine NextStack::DealRunning() {
    // The board outlives its piles' routines (they end with the stock), so
    // the pointer read here stays valid for the routine's life.
    BoardContext* board = solitaire_board;
    // The loop's position in normal_stacks is kept across the waits, so that vector must not be
    // changed while a row is being dealt. A stock that runs out ends the row early.
    for (NormalStack* column : board->normal_stacks) {
        if (!DealOne(column)) break;
        co_await engine::WaitForSeconds(0.03f);
    }
    EndDeal();
    co_await engine::WaitForSeconds(0.5f);
    board->SaveBoard();
}

void NextStack::PutBack(NormalPoker* poker, int layer_offset) {
    const int layer = solitaire_board ? solitaire_board->GetLayer() : 1;
    pile_motion::LiftLayer(poker, kMoveSeconds, layer + layer_offset);
    current_pokers.push_back(poker);
    // Must come while the card still counts as open, since the call turns over only an open card.
    poker->OpenPokerBackground();
    pile_motion::MoveUnder(poker, GetObject());
    poker->GetObject()->SetAsLastSibling();
    pile_motion::FlyTo(poker, {0, 0}, kMoveSeconds);
    BandingNormalPoker(poker);
}

void NextStack::StepAppendPoker(NormalPoker* poker) {
    PutBack(poker, 0);
    // Replaces the flight to the stock's origin that PutBack started with one to the card's own
    // slot.
    RevokePokers();
}

void NextStack::StepAppendPokers(const std::vector<NormalPoker*>& pokers) {
    int i = 0;
    // The rising offset draws later cards of the group above earlier ones while they fly.
    for (NormalPoker* poker : pokers) PutBack(poker, i++);
}
