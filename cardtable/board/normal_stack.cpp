/*
 * Keeps one column's card list, its layout and its share of the board's input in step. ToRules
 * turns the list into the form the rule functions read, UpdatePokers writes their answer into
 * poker_available, and SlotPositions spaces the cards by that flag, so a changed list needs
 * UpdatePokers before RevokePokers. Taps and drops both end in MoveRunTo, which records the step,
 * then calls RemovePokers here and AppendPokers on the target. The Step methods edit the list
 * without recording a user step. Hints and the named input lock are paired: a path that stops or
 * takes one must restart or release it.
 */
#include "cardtable/board/normal_stack.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cardtable/board/board_context.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/step_recorder.h"
#include "cardtable/board/table_state.h"
#include "cardtable/board/timing_system.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

void NormalStack::StartStack(BoardContext* board, int number, const std::vector<int>& number_pokers,
                             bool face_known) {
    solitaire_board = board;
    stack_number = number;
    stack_guid = "normal_stack_" + std::to_string(number);
    DestroyPokers();
    for (int value : number_pokers) {
        NormalPoker* poker = CreatePoker(value);
        if (!poker) continue;
        // The sign carries the face: {-5, 12} gives a back and then a face. With face_known false
        // the 12 shows its back too.
        if (face_known && value > 0) {
            poker->VisablePokerFront();
        } else {
            poker->VisablePokerBackground();
        }
        BandingNormalPoker(poker);
        current_pokers.push_back(poker);
    }
    UpdateLayouts();
}

// The handlers capture this column, so a card must be bound again whenever it changes columns;
// otherwise its taps and drags would still go to the column it left.
void NormalStack::BandingNormalPoker(NormalPoker* poker) {
    poker->ClearInput();
    poker->on_click = [this](NormalPoker* p) { TapPoker(p); };
    poker->on_begin_drag = [this](NormalPoker* p, engine::Vec2 s) { BeginDrag(p, s); };
    poker->on_drag = [this](NormalPoker*, engine::Vec2 s) { DragTo(s); };
    poker->on_end_drag = [this](NormalPoker*, engine::Vec2 s) { EndDrag(s); };
}

void NormalStack::UpdatePokers() {
    // The top card is always lit (a face-down top shows no face to tint).
    const int size = static_cast<int>(current_pokers.size());
    const int lit = std::max(cardtable::rules::MovableRunLength(ToRules()), size > 0 ? 1 : 0);
    // With six cards and a run of two, lit is 2 and the cards at 4 and 5 are available.
    for (int i = 0; i < size; ++i) current_pokers[i]->UpdateAvailable(i >= size - lit);
}

// Returns the card and everything on top of it, or nothing when the card is not in this column. It
// does not test whether those cards form a movable run; the tap and drag paths check
// poker_available first.
std::vector<NormalPoker*> NormalStack::NextPokers(NormalPoker* poker) const {
    const auto found = std::find(current_pokers.begin(), current_pokers.end(), poker);
    if (found == current_pokers.end()) return {};
    return {found, current_pokers.end()};
}

void NormalStack::RemovePokers(const std::vector<NormalPoker*>& pokers) {
    RemoveFromList(pokers);
    // The turn must follow the removal, which uncovers the card, and precede UpdatePokers, which
    // has to see that card as face-up.
    NextPoker();
    UpdatePokers();
    RevokePokers();
    if (solitaire_board) solitaire_board->GoalStartClearStack();
}

void NormalStack::NextPoker() {
    if (NormalPoker* top = TurnTopByLogic(false)) ShowTurnedPoker(top);
}

NormalPoker* NormalStack::TurnTopByLogic(bool hold_points) {
    if (current_pokers.empty()) return nullptr;
    NormalPoker* top = current_pokers.back();
    if (top->poker_opening) return nullptr;
    BoardContext* board = solitaire_board;
    if (board && board->step_recorder) board->step_recorder->RecordScore(10);
    if (board && board->score_system) {
        // Either way the total grows by 10 now; the held variant only keeps the label from
        // counting it yet.
        if (hold_points) {
            board->score_system->AppendHeldScore(10);
        } else {
            board->score_system->AppendScore(top, 10);
        }
    }
    if (board && board->step_recorder) board->step_recorder->RecordOpenPoker(top);
    // The flag changes here rather than when the animation ends, so the rules, the spacing and a
    // save made during the turn already see a face-up card.
    top->poker_opening = true;
    if (board) board->OpenPoker(top);
    return top;
}

void NormalStack::ShowTurnedPoker(NormalPoker* poker) {
    poker->OpenPokerFrontWithAnimation();
    if (solitaire_board && solitaire_board->disable_system) {
        solitaire_board->disable_system->DisableDrag(0.25f);
    }
}

void NormalStack::AppendPokers(const std::vector<NormalPoker*>& pokers) {
    int i = 0;
    for (NormalPoker* poker : pokers) {
        TakePoker(poker, i++);
        pile_motion::PulseScale(poker);
        BandingNormalPoker(poker);
        // Set before UpdatePokers and ToRules, which would otherwise treat the arriving cards as
        // face-down; the visible turn comes later, in settle.
        poker->poker_opening = true;
    }
    UpdatePokers();
    RevokePokers();
    // A finished run is collected only in settle, so input is locked from this moment to cover the
    // wait.
    const bool finished = cardtable::rules::HasFinishedRun(ToRules());
    if (finished && solitaire_board && solitaire_board->disable_system) {
        solitaire_board->disable_system->Disable(0.5f);
    }
    // The turn and the collection wait for the cards to settle; a column
    // outside the live tree (a test without frames) does them at once.
    auto settle = [pokers](NormalStack* stack) {
        for (NormalPoker* poker : pokers) {
            // A card may have left the column during the wait, for instance through an undo, and
            // must then not be turned from here.
            if (stack->Contains(poker)) poker->OpenPokerFrontWithAnimation();
        }
        if (stack->solitaire_board) stack->solitaire_board->StartCollect(stack);
    };
    if (GetObject()->ActiveInHierarchy()) {
        // The column and the callback are passed as parameters because a coroutine copies those
        // into its frame. Captures would live in the temporary lambda, which is gone by the time
        // the wait ends.
        StartRoutine([](NormalStack* stack, auto then) -> engine::Routine {
            co_await engine::WaitForSeconds(kMoveSeconds);
            then(stack);
        }(this, settle));
    } else {
        settle(this);
    }
}

void NormalStack::UpdateSize(float& light_size, float& gray_size, float& background_size) {
    int face_down = 0;
    int face_up = 0;
    int run = 0;
    for (NormalPoker* poker : current_pokers) {
        if (!poker->poker_opening) {
            ++face_down;
        } else {
            ++face_up;
            if (poker->poker_available) ++run;
        }
    }
    const cardtable::board::ColumnSpacing spacing =
        cardtable::board::ComputeSpacing(face_down, face_up, run, safety_height, play_super_stack);
    // The spacing function has the last word on folding, so its answer replaces the flag a tap may
    // just have toggled.
    play_super_stack = spacing.super_stack;
    light_size = spacing.light;
    gray_size = spacing.gray;
    background_size = spacing.background;
}

std::vector<engine::Vec2> NormalStack::SlotPositions() const {
    // UpdateSize writes play_super_stack, so this const method can still change the column's fold
    // state.
    auto* self = const_cast<NormalStack*>(this);
    float light = 0, gray = 0, background = 0;
    self->UpdateSize(light, gray, background);
    std::vector<engine::Vec2> slots;
    slots.reserve(current_pokers.size());
    float y = 0;
    for (NormalPoker* poker : current_pokers) {
        // Each gap depends on the card above it on screen, not on the one being placed. With gaps
        // of 20 for backs, 40 for gray and 60 for lit cards, two backs, a gray and a lit card land
        // at 0, -20, -40 and -80.
        slots.push_back({0, y});
        if (!poker->poker_opening) {
            y -= background;
        } else if (poker->poker_available) {
            y -= light;
        } else {
            y -= gray;
        }
    }
    return slots;
}

void NormalStack::Place(bool animate) {
    const std::vector<engine::Vec2> slots = SlotPositions();
    for (std::size_t i = 0; i < current_pokers.size(); ++i) {
        NormalPoker* poker = current_pokers[i];
        // Stored before the flight starts, so HintPosition can use the resting place while the
        // card is still moving.
        poker->start_local_position = {slots[i].x, slots[i].y, 0};
        if (animate) {
            // Reparenting also brings home cards that a drag left under the board or under the
            // held card. Moving each one to the last place, bottom to top, makes the sibling order
            // match the list, so upper cards draw over lower ones.
            pile_motion::MoveUnder(poker, GetObject());
            poker->GetObject()->SetAsLastSibling();
            pile_motion::FlyTo(poker, slots[i], kMoveSeconds);
        } else {
            pile_motion::FlyTo(poker, slots[i], 0);
        }
    }
}

void NormalStack::UpdateLayouts() {
    const bool big = solitaire_board && solitaire_board->BigCard();
    safety_height = (big ? safety_bigger : safety_normal).GetSafetyHeight();
    // Snaps the cards into place without touching parents or sibling order, unlike RevokePokers.
    Place(false);
}

void NormalStack::RevokePokers() {
    Place(true);
}

void NormalStack::RecoverPokers() {
    for (NormalPoker* poker : current_pokers) pile_motion::MoveUnder(poker, GetObject());
}

bool NormalStack::NormalPokerAvailable(const NormalPoker* poker) const {
    return cardtable::rules::CanDrop(ToRules(), poker->poker_index);
}

// Lists the run from the top card down, the reverse of current_pokers: a column ending in 9, 8, 7
// with a run of two yields 7, 8.
std::vector<NormalPoker*> NormalStack::LinkCards() const {
    // A face-down top is listed alone: the collection reports its length.
    const int size = static_cast<int>(current_pokers.size());
    const int length = std::max(cardtable::rules::MovableRunLength(ToRules()), size > 0 ? 1 : 0);
    return {current_pokers.rbegin(), current_pokers.rbegin() + length};
}

// Gives the spot where the next card would rest, one lit gap below the top card, in the space of
// game_transform's parent. Without a parent the result stays in screen coordinates.
engine::Vec3 NormalStack::HintPosition(engine::Object* game_transform) {
    if (current_pokers.empty()) return OriginIn(game_transform);
    float light = 0, gray = 0, background = 0;
    UpdateSize(light, gray, background);
    const engine::Vec2 top = current_pokers.back()->start_local_position.x == 0
                                 ? engine::Vec2{0, current_pokers.back()->start_local_position.y}
                                 : engine::Vec2{current_pokers.back()->start_local_position.x,
                                                current_pokers.back()->start_local_position.y};
    const engine::Vec2 world = GetObject()->Rect().LocalToScreen(top - engine::Vec2{0, light});
    engine::Object* parent = game_transform ? game_transform->Parent() : nullptr;
    const engine::Vec2 local = parent ? parent->Rect().ScreenToLocal(world) : world;
    return {local.x, local.y, 0};
}

// Unlike AppendPokers, this leaves each card's face as it is and starts no collection. The cards
// get rising layers, so with layer 5 three cards fly at 5, 6 and 7 and keep their overlap.
void NormalStack::StepAppendPokers(const std::vector<NormalPoker*>& pokers) {
    const int layer = solitaire_board ? solitaire_board->GetLayer() : 1;
    int i = 0;
    for (NormalPoker* poker : pokers) {
        current_pokers.push_back(poker);
        BandingNormalPoker(poker);
        pile_motion::LiftLayer(poker, kMoveSeconds, layer + i++);
    }
    UpdatePokers();
    RevokePokers();
}

// The new top card is not turned here, unlike in RemovePokers and StepRemovePoker.
void NormalStack::StepRemovePokers(const std::vector<NormalPoker*>& pokers) {
    RemoveFromList(pokers);
    UpdatePokers();
    RevokePokers();
}

void NormalStack::StepAppendPoker(NormalPoker* poker) {
    current_pokers.push_back(poker);
    BandingNormalPoker(poker);
    UpdatePokers();
    RevokePokers();
    pile_motion::LiftLayer(poker, kMoveSeconds, solitaire_board ? solitaire_board->GetLayer() : 1);
}

void NormalStack::StepRemovePoker(NormalPoker* poker) {
    const bool was_there = RemoveFromList({poker});
    UpdatePokers();
    // Only a card that really left this column may uncover another; otherwise a repeated call
    // could turn the top card and add its 10 points.
    if (was_there) {
        RevokePokers();
        NextPoker();
    }
}

cardtable::rules::Column NormalStack::ToRules() const {
    cardtable::rules::Column column;
    for (const NormalPoker* poker : current_pokers) {
        // The rules column has a fixed capacity, so copying stops there instead of writing past
        // the array.
        if (column.count >= column.cards.size()) break;
        const auto value = static_cast<std::int8_t>(poker->poker_index);
        // A face-down card with index 12 becomes -12, the same sign convention StartStack reads.
        column.cards[column.count++] =
            poker->poker_opening ? value : static_cast<std::int8_t>(-value);
    }
    return column;
}

// Needs a non-null board, which TapPoker and BeginDrag have checked before a move can get here.
void NormalStack::MoveRunTo(const std::vector<NormalPoker*>& run, NormalStack* target,
                            bool tapped) {
    BoardContext* board = solitaire_board;
    if (!tapped) board->PlaySound("move_card");
    if (board->moves_system) board->moves_system->AppendStep(board);
    if (board->step_recorder) {
        // The marker and the run are recorded before RemovePokers, because that call may add the
        // score and turn records of the uncovered card, which belong after them in the same step.
        board->step_recorder->RecordUserStep();
        board->step_recorder->RecordStacks(run, this, target);
    }
    RemovePokers(run);
    target->AppendPokers(run);
    target->UpdatePokers();
    board->StartAutoHint();
    if (tapped) {
        board->PlaySound("move_card");
        if (board->disable_system) board->disable_system->DisableUndo(0.25f);
    }
    board->LevelCompletedByAllPokerOpen();
    // In a live column the settle step is still waiting, so a collection caused by this move has
    // not started yet.
    board->SaveBoard();
}

void NormalStack::TapPoker(NormalPoker* poker) {
    BoardContext* board = solitaire_board;
    if (!board || !board->Available() || !poker->poker_opening || !Contains(poker)) return;
    // Folding comes before the lock check and the move records, so it works while input is locked
    // and costs no move.
    if (!poker->poker_available) {
        play_super_stack = !play_super_stack;
        RevokePokers();
        return;
    }
    if (board->timing_system) board->timing_system->ResumeTiming();
    board->StopHint();
    if (board->disable_system && !board->disable_system->Available()) {
        // StopHint has already run, so the hint timer is restarted even though the tap is refused.
        board->StartAutoHint();
        return;
    }
    // Taken only after the check above, which this lock would otherwise fail.
    if (board->disable_system) board->disable_system->Disable(0.1f);
    const std::vector<NormalPoker*> run = NextPokers(poker);
    const int target = cardtable::board::ChooseTapTarget(
        cardtable::board::Snapshot(*board), stack_number, static_cast<int>(run.size()));
    // A negative target means that no column takes the run; the cards then shake in place.
    if (target >= 0 && target < static_cast<int>(board->normal_stacks.size())) {
        MoveRunTo(run, board->normal_stacks[target], true);
        return;
    }
    board->PlaySound("dont_move_card");
    for (NormalPoker* shaken : run) pile_motion::Shake(shaken);
    board->StartAutoHint();
}

bool NormalStack::DragRunOnto(std::size_t count, NormalStack& target) {
    if (count == 0 || count > current_pokers.size()) return false;
    // Counted from the top: with five cards and a count of 2 this is the card at index 3.
    NormalPoker* card = current_pokers[current_pokers.size() - count];
    const engine::Vec2 start = card->GetObject()->Rect().WorldPosition();
    const engine::Vec2 over =
        target.current_pokers.empty()
            ? target.GetObject()->Rect().WorldPosition()
            : target.current_pokers.back()->GetObject()->Rect().WorldPosition();
    BeginDrag(card, start);
    DragTo(over);
    EndDrag(over);
    // True means the gesture was played, not that the target accepted the run.
    return true;
}

void NormalStack::BeginDrag(NormalPoker* poker, engine::Vec2 screen) {
    BoardContext* board = solitaire_board;
    if (!board || !board->Available() || Dragging() || !Contains(poker)) return;
    if (board->timing_system) board->timing_system->ResumeTiming();
    board->StopHint();
    DisableSystem* locks = board->disable_system;
    // poker->Available() requires a face-up card inside the movable run, so the cards above it can
    // be lifted together.
    const bool allowed =
        (!locks || (locks->Available() && locks->AvailableDrag())) && poker->Available();
    if (allowed) {
        if (locks) locks->Disable(stack_guid);
        board->PauseAutoHint(true);
        dragging_ = engine::Handle<NormalPoker>(poker);
        const std::vector<NormalPoker*> run = NextPokers(poker);
        dragged_run_ = ToHandles(run);
        engine::Object* board_object = board->BoardObject();
        pile_motion::MoveUnder(poker, board_object);
        poker->GetObject()->SetAsLastSibling();
        // Running flights are stopped so they cannot pull against the pointer. The rest of the run
        // hangs under the held card, so DragTo moves that one card and carries them all.
        for (NormalPoker* card : run) {
            pile_motion::KillMotion(card);
            if (card != poker) pile_motion::MoveUnder(card, poker->GetObject());
        }
        // Measured after the reparenting and the stop, so the card keeps its distance to the
        // pointer instead of jumping to it.
        drag_offset_ = poker->GetObject()->Rect().WorldPosition() - screen;
    }
    board->StartAutoHint();
}

void NormalStack::DragTo(engine::Vec2 screen) {
    if (NormalPoker* poker = dragging_.Get()) {
        poker->GetObject()->Rect().SetWorldPosition(screen + drag_offset_);
    }
}

void NormalStack::EndDrag(engine::Vec2 screen) {
    NormalPoker* poker = dragging_.Get();
    if (!poker) return;
    DragTo(screen);
    BoardContext* board = solitaire_board;
    const std::vector<NormalPoker*> run = LivePokers(dragged_run_);
    // Cleared before the move so that Dragging() is already false while the run changes columns.
    dragging_ = {};
    dragged_run_.clear();
    NormalStack* target = nullptr;
    for (NormalStack* candidate : board->GetNormalStacks(poker)) {
        // Testing the lead card is enough, since the cards above it were already a movable run.
        // The first candidate that accepts wins.
        if (candidate != this && candidate->NormalPokerAvailable(poker)) {
            target = candidate;
            break;
        }
    }
    if (target) {
        if (board->disable_system) board->disable_system->Release(stack_guid);
        board->PauseAutoHint(false);
        MoveRunTo(run, target, false);
        return;
    }
    // The list was emptied above, and ReturnDraggedRun reads it to lift the returning cards.
    dragged_run_ = ToHandles(run);
    ReturnDraggedRun();
}

void NormalStack::ReturnDraggedRun() {
    BoardContext* board = solitaire_board;
    RevokePokers();
    const int layer = board ? board->GetLayer() : 1;
    int i = 0;
    for (NormalPoker* card : LivePokers(dragged_run_)) {
        pile_motion::LiftLayer(card, kMoveSeconds, layer + i++);
    }
    dragged_run_.clear();
    if (!board) return;
    board->PauseAutoHint(false);
    board->StartAutoHint();
    // The delayed call holds a handle, so a column destroyed during the flight is skipped. The
    // lock stays until the cards are home; an inactive column releases it at once.
    engine::Handle<NormalStack> self(this);
    if (GetObject()->ActiveInHierarchy()) {
        engine::Tween::DelayedCall(kMoveSeconds, [self] {
            if (NormalStack* stack = self.Get()) {
                if (stack->solitaire_board && stack->solitaire_board->disable_system) {
                    stack->solitaire_board->disable_system->Release(stack->stack_guid);
                }
            }
        }).SetTarget(engine::Handle<engine::Tracked>(GetObject()));
    } else if (board->disable_system) {
        board->disable_system->Release(stack_guid);
    }
}

void NormalStack::OnDisable() {
    if (Dragging()) {
        dragging_ = {};
        dragged_run_.clear();
        RecoverPokers();
    }
    // Released even without a drag, because the delayed release of a returning run may still be
    // pending. The guid is empty until StartStack has run.
    if (solitaire_board && solitaire_board->disable_system && !stack_guid.empty()) {
        solitaire_board->disable_system->Release(stack_guid);
    }
}
