/*
 * Turns a saved game record into a live table and writes the table's state back into it.
 * StartTable copies the record into record_, fills the piles, starts the services and the undo
 * history, and raises solitaire_start_playing last. Later saves refresh record_ and store it as a
 * string. A collection changes the piles at once and leaves the flight to a routine, so a save
 * made during the flight already finds the cards on their foundation.
 */
#include "cardtable/board/table_board.h"

#include "cardtable/board/board_layout.h"
#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/records/game_data.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/base/log.h"
#include "engine/core/object.h"

TableBoard::TableBoard() = default;
TableBoard::~TableBoard() = default;

engine::Object* TableBoard::BoardObject() const {
    return GetObject();
}

void TableBoard::BuildTable() {
    cardtable::board::FindOrBuildTable(GetObject(), *this);
}

bool TableBoard::StartTable(const SolitaireStart& record) {
    // Refused before record_ is touched, so a failed start keeps the earlier record. The column
    // loop below indexes normal_pokers by pile number and relies on this check.
    if (record.normal_pokers.size() < 10) {
        engine::Log::Error("The board cannot start: the game record holds " +
                           std::to_string(record.normal_pokers.size()) + " columns, not 10");
        return false;
    }
    record_ = record;
    BuildTable();
    solitaire_playing = true;
    for (std::size_t i = 0; i < normal_stacks.size(); ++i) {
        normal_stacks[i]->StartStack(this, static_cast<int>(i), record_.normal_pokers[i],
                                     record_.reverse_clone_data);
    }
    for (std::size_t i = 0; i < collect_stacks.size(); ++i) {
        collect_stacks[i]->StartStack(
            this, static_cast<int>(i),
            i < record_.collect_pokers.size() ? &record_.collect_pokers[i] : nullptr);
    }
    next_stack->StartStack(this, &record_.next_hide_pokers);
    auto show = [](NormalPoker* poker) { poker->StartAlpha(1); };
    for (NormalStack* stack : normal_stacks) {
        // Only a record that was never saved needs its tops turned here; a saved one carries each
        // column card's face in its sign.
        if (!record_.reverse_clone_data && !stack->current_pokers.empty()) {
            stack->current_pokers.back()->VisablePokerFront();
        }
        stack->UpdatePokers();
        stack->UpdateLayouts();
        for (NormalPoker* poker : stack->current_pokers) show(poker);
    }
    for (CollectStack* stack : collect_stacks) {
        for (NormalPoker* poker : stack->current_pokers) show(poker);
    }
    for (NormalPoker* poker : next_stack->current_pokers) show(poker);

    disable_system->Replay();
    timing_system->StartTiming(this, record_.play_time);
    score_system->StartScore(this, record_.play_scores);
    moves_system->StartMoves(this, record_.play_moves);
    // history_ owns the object and step_buffer_system only borrows it, so the pointer must be
    // refreshed whenever history_ is replaced.
    history_ = std::make_unique<StepBufferSystem>(*this, record_.string_buffer);
    step_buffer_system = history_.get();
    // Raised last because Available() needs both flags: during a first start, SaveBoard returns
    // early instead of storing half-filled piles.
    solitaire_start_playing = true;
    return true;
}

cardtable::rules::Board TableBoard::Snapshot() const {
    cardtable::rules::Board board;
    board.suit_count = static_cast<std::int8_t>(record_.suit_number);
    for (std::size_t i = 0; i < normal_stacks.size() && i < board.columns.size(); ++i) {
        board.columns[i] = normal_stacks[i]->ToRules();
    }
    for (NormalPoker* poker : next_stack->current_pokers) {
        if (board.stock_count >= board.stock.size()) break;
        board.stock[board.stock_count++] = static_cast<std::int8_t>(poker->poker_index);
    }
    for (std::size_t i = 0; i < collect_stacks.size() && i < board.foundations.size(); ++i) {
        const auto& saved = collect_stacks[i]->current_pokers;
        // The first card's suit stands for the whole foundation, and 0 means empty.
        board.foundations[i] =
            saved.empty() ? 0 : static_cast<std::int8_t>(saved.front()->poker_suit);
    }
    return board;
}

void TableBoard::SaveInto(SolitaireStart& record) const {
    cardtable::board::SavePilesInto(*this, record);
    record.string_buffer = history_ ? history_->ToBufferString(*this) : SolitaireStart::Json();
    SavePlayTimeInto(record);
}

void TableBoard::SavePlayTimeInto(SolitaireStart& record) const {
    record.play_time = timing_system->play_second();
    record.play_moves = moves_system->play_moves;
    record.play_scores = score_system->total_score;
    // Marks the record as saved, so the next StartTable leaves the column tops as they were
    // stored.
    record.reverse_clone_data = true;
}

void TableBoard::SaveBoard() {
    if (!Available()) return;
    SaveInto(record_);
    GameData::Get().string_play_data = record_.ToJsonString();
    GameData::RequestFlush();
    ++save_count;
}

// Piles and history in the stored string stay as of the last full save; only time, moves and score
// are fresh. No flush is requested here, unlike in SaveBoard.
void TableBoard::SaveBoardWithPlayTime() {
    if (!Available()) return;
    SavePlayTimeInto(record_);
    GameData::Get().string_play_data = record_.ToJsonString();
}

void TableBoard::StartCollect(NormalStack* stack) {
    std::vector<NormalPoker*> run = stack->LinkCards();
    if (run.size() < 13) return;
    CollectStack* foundation = CollectStack::FirstFree(collect_stacks);
    if (!foundation) return;
    // A longer link is cut to the first 13 cards LinkCards returned, and the rest stay in the
    // column. At 10 points a card, the run records 130.
    run.resize(13);
    stack->RemovePokersByLogic(run);
    for (NormalPoker* poker : run) {
        if (step_buffer_system) {
            step_buffer_system->Append<AppendScoreBuffer>(10);
            step_buffer_system->Append<StackBuffer>(poker, stack, foundation);
        }
    }
    // On an inactive board the whole collection finishes within this call, including the save.
    // Otherwise CollectRunning saves at its end.
    const bool flying = GetObject()->ActiveInHierarchy();
    foundation->ClaimPokers(run, flying);
    NormalPoker* turned = stack->TurnTopByLogic(false);
    if (flying) {
        // Raised before the routine starts, because the routine is what lowers it again.
        ++collections_in_flight_;
        StartRoutine(CollectRunning(stack, foundation, std::move(run)));
        if (turned) stack->ShowTurnedPoker(turned);
        return;
    }
    if (turned) turned->VisablePokerFront();
    stack->UpdatePokers();
    stack->UpdateLayouts();
    SaveBoard();
}

// Takes the run by value so the cards' list outlives StartCollect across the waits. Thirteen cards
// at 0.03 s take 0.39 s, and with the closing 0.7 s the keyed block lasts about 1.09 s. The key
// contains the foundation's number, so two overlapping collections do not release each other's
// block.
engine::Routine TableBoard::CollectRunning(NormalStack* stack, CollectStack* foundation,
                                           std::vector<NormalPoker*> run) {
    const std::string key = "collect_system_" + std::to_string(foundation->stack_number);
    disable_system->Disable(key);
    for (NormalPoker* poker : run) {
        foundation->AppendPoker(poker);
        disable_system->Disable(0.1f);
        co_await engine::WaitForSeconds(0.03f);
    }
    stack->UpdatePokers();
    stack->RevokePokers();
    LevelCompletedByAllPokerOpen();
    // From here CollectionRunning() no longer counts this run, although the keyed block is held
    // for another 0.7 s.
    --collections_in_flight_;
    co_await engine::WaitForSeconds(0.7f);
    disable_system->Release(key);
    SaveBoard();
}
