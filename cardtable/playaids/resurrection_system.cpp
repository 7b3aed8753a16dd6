/*
 * Plays two timed sequences on the board. Resurrection locks the board, shows an effect, and moves
 * a run of one suit card by card to a foundation, after which EndMagic restores everything and
 * checks for a win. LevelCompleted is the automatic finish: it calls StartPlayRunning on a steady
 * beat until the foundations hold all cards or nothing has moved for too long. Resurrection
 * refuses to start while either sequence runs, and StopRunning ends both.
 */
#include "cardtable/playaids/resurrection_system.h"

#include <vector>

#include "cardtable/assist/auto_move.h"
#include "cardtable/assist/magic_search.h"
#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/collect_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/ghost_copy.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/crypto/guid.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace {

int CardsOnFoundations(const SolitaireBoard& board) {
    int count = 0;
    for (const CollectStack* stack : board.collect_stacks) {
        count += static_cast<int>(stack->current_pokers.size());
    }
    return count;
}

}  // namespace

// The stopped routines cannot clear their own flags any more, and a flag left set would block the
// next start.
void ResurrectionSystem::StopRunning() {
    StopAllRoutines();
    resurrection_running = false;
    level_completed_running = false;
}

void ResurrectionSystem::Resurrection(SolitaireBoard& board) {
    if (resurrection_running || level_completed_running) return;
    resurrection_running = true;
    StartRoutine(ResurrectionRunning(board));
}

engine::Routine ResurrectionSystem::ResurrectionRunning(SolitaireBoard& board) {
    magic_cards = 0;
    // The step buffer is emptied and switched off before any card moves, so the magic does not go
    // through it; EndMagic switches it on again.
    if (board.step_buffer_system) {
        board.step_buffer_system->Clear();
        board.step_buffer_system->DisableBuffer();
    }
    // A fresh key for each use, kept in a member so that EndMagic releases exactly the lock taken
    // here.
    lock_key_ = "resurrection_system_" + engine::NewGuid();
    if (board.disable_system) board.disable_system->Disable(lock_key_);
    if (board.timing_system) board.timing_system->PauseTiming();
    board.PauseAutoHint(true);
    if (board.seams.orientation_disable) board.seams.orientation_disable();
    board.PlaySound("use_magic");
    ShowEffect(board);
    co_await engine::WaitForSeconds(kEffectSeconds);

    namespace assist = cardtable::assist;
    // Taken after the effect's wait, so the foundation is chosen on the board as it stands now. A
    // negative index means no foundation, in which case no card moves but EndMagic still runs.
    const cardtable::rules::Board before = board.Snapshot();
    const int foundation_index = assist::ChooseFoundation(before, 0);
    board.PlaySound("collect_pre");
    if (foundation_index >= 0 && foundation_index < static_cast<int>(board.collect_stacks.size())) {
        CollectStack* foundation = board.collect_stacks[foundation_index];
        int suit = 0;
        for (int number = 1; number <= cardtable::rules::kRunLength; ++number) {
            // Searched anew on the board as it stands: each card taken
            // uncovers the one below it for the next search.
            const auto place = assist::FindMagicCard(board.Snapshot(), suit, number);
            // A run can end early: if numbers 1 to 4 are found but not 5, four cards stay on the
            // foundation, magic_cards is 4 and control goes on to EndMagic.
            if (!place) break;
            DefaultStack* start_stack = nullptr;
            NormalPoker* poker = nullptr;
            if (place->pile == assist::CardPlace::Pile::kStock) {
                if (board.next_stack && place->index >= 0 &&
                    place->index < static_cast<int>(board.next_stack->current_pokers.size())) {
                    start_stack = board.next_stack;
                    poker = board.next_stack->current_pokers[place->index];
                }
            } else if (place->column >= 0 &&
                       place->column < static_cast<int>(board.normal_stacks.size())) {
                NormalStack* column = board.normal_stacks[place->column];
                if (place->index >= 0 &&
                    place->index < static_cast<int>(column->current_pokers.size())) {
                    start_stack = column;
                    poker = column->current_pokers[place->index];
                }
            }
            // Stays null when the place found does not match the live piles, and the run then
            // stops as if no card had been found.
            if (!poker) break;
            // The first card settles the suit, and the searches for the numbers after it are held
            // to that suit.
            if (number == 1) suit = cardtable::rules::CardSuit(place->value);
            if (board.moves_system) board.moves_system->AppendStep(&board);
            // The search can return a face-down card, which is turned over before it goes to the
            // foundation.
            if (!poker->poker_opening) {
                poker->poker_opening = true;
                poker->OpenPokerFrontWithAnimation();
            }
            poker->UpdateAvailable(true);
            foundation->AppendPoker(poker);
            start_stack->StepRemovePoker(poker);
            ++magic_cards;
            co_await engine::WaitForSeconds(kCardSeconds);
        }
    }
    EndMagic(board);
}

// Purely visual and not awaited: without a template it returns at once, while ResurrectionRunning
// still waits kEffectSeconds.
void ResurrectionSystem::ShowEffect(SolitaireBoard& board) {
    engine::Object* effect = cardtable::playaids::HintTemplate(kEffectTemplate, board.GetObject());
    if (!effect) return;
    effect->SetAsLastSibling();
    effect->Rect().SetWorldPosition(board.GetObject()->Rect().WorldPosition());
    if (auto* canvas = effect->GetComponent<engine::Canvas>()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(board.GetLayer() + 30);
    }
    // The fade needs a CanvasGroup, so one is added when the template has none.
    auto* group = effect->GetComponent<engine::CanvasGroup>();
    if (!group) group = effect->AddComponent<engine::CanvasGroup>();
    engine::RectTransform* rect = &effect->Rect();
    const engine::Vec2 start = rect->anchored_position;
    engine::Handle<engine::CanvasGroup> fade = group->GetHandle<engine::CanvasGroup>();
    engine::Handle<engine::Object> handle = effect->GetHandle();
    // Two full turns about the vertical axis while it rises and fades.
    engine::Tween::Float(0, 1, kEffectSeconds,
                         [rect, start, fade](float t) {
                             // At t = 0.25 the turn is 180 degrees and the rise 60 of its 240
                             // units, measured from where the effect was placed.
                             rect->SetLocalEuler({rect->local_euler.x, 720 * t, rect->local_euler.z});
                             rect->SetAnchoredPosition(start + engine::Vec2{0, 240 * t});
                             if (engine::CanvasGroup* g = fade.Get()) {
                                 // Fully opaque for the first 60 percent, then falling evenly to
                                 // zero: t = 0.8 gives 1 - 0.2 / 0.4 = 0.5.
                                 g->SetAlpha(t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f);
                             }
                         })
        .SetEase(engine::Ease::Linear)
        .SetTarget(engine::Handle<engine::Tracked>(effect))
        .OnComplete([handle] {
            if (engine::Object* object = handle.Get()) engine::Object::Destroy(object);
        });
}

// Undoes what ResurrectionRunning set up, in a fixed order. The piles are refreshed first, then
// the buffer, lock, flag and clock are restored, so that anything the completion checks set off
// meets a board in its normal state. The board is saved after those checks, and goals are judged
// last.
void ResurrectionSystem::EndMagic(SolitaireBoard& board) {
    for (NormalStack* stack : board.normal_stacks) {
        stack->UpdatePokers();
        stack->RevokePokers();
        stack->NextPoker();
    }
    if (board.next_stack) board.next_stack->RevokePokers();
    if (board.step_buffer_system) board.step_buffer_system->RunningBuffer();
    if (board.disable_system) board.disable_system->Release(lock_key_);
    resurrection_running = false;
    if (board.timing_system) board.timing_system->ResumeTiming();
    board.LevelCompletedByAllPokerOpen();
    board.LevelCompletedByAllPokerCollect();
    board.PauseAutoHint(false);
    board.StartAutoHint();
    board.SaveBoard();
    // The magic can fill a foundation and empty a column in one go, so both goal counts are
    // reported.
    if (board.goal_system) {
        board.goal_system->StartCollectStack();
        board.goal_system->StartClearStack();
    }
    // If the checks above ended the game, the board is no longer available and the orientation
    // stays held.
    if (board.Available() && board.seams.orientation_recover) board.seams.orientation_recover();
}

// The outcome is left in finish_won: true when the foundations hold at least total_poker cards and
// no run is in flight, false when it gives up. A second call while one is running returns at once
// and leaves the counters alone.
engine::Routine ResurrectionSystem::LevelCompleted(SolitaireBoard& board) {
    if (level_completed_running) co_return;
    level_completed_running = true;
    finish_moves = 0;
    finish_won = false;
    float idle = 0;
    while (true) {
        co_await engine::WaitForSeconds(kAutoMoveSeconds);
        // The last run is on its foundation from its claim, but the win
        // waits for its flight to end.
        const bool collecting = board.collect_system && board.collect_system->InFlight() > 0;
        if (CardsOnFoundations(board) >= board.total_poker && !collecting) {
            finish_won = true;
            break;
        }
        const bool moved = StartPlayRunning(board);
        // A move, a deal or a run in flight sets the count back to zero, so only an unbroken
        // stretch without progress reaches kGiveUpSeconds. Two idle beats in a row, for example,
        // give twice kAutoMoveSeconds.
        idle = moved || collecting ? 0 : idle + kAutoMoveSeconds;
        if (idle >= kGiveUpSeconds) {
            engine::Log::Error(
                "The automatic finish found no move on this board and stopped; cards remain "
                "on the table");
            break;
        }
    }
    level_completed_running = false;
}

// Makes one step of the finish and returns whether anything happened. A move that does not fit the
// live piles returns false and counts as idle time in LevelCompleted, so a repeated mismatch ends
// the loop instead of running forever.
bool ResurrectionSystem::StartPlayRunning(SolitaireBoard& board) {
    const cardtable::rules::Board now = board.Snapshot();
    const auto found = cardtable::assist::FindAutoMove(now);
    if (!found) {
        // The finish starts on an empty stock, but a deal keeps it going on a
        // board that still has one.
        return board.next_stack && board.next_stack->DealRow();
    }
    const cardtable::rules::Move& move = found->move;
    const int columns = static_cast<int>(board.normal_stacks.size());
    if (move.from < 0 || move.from >= columns || move.to < 0 || move.to >= columns) return false;
    NormalStack* source = board.normal_stacks[move.from];
    NormalStack* target = board.normal_stacks[move.to];
    const int size = static_cast<int>(source->current_pokers.size());
    if (move.count <= 0 || move.count > size) return false;
    // Copied out first, so that taking cards off the source does not disturb the loop below. With
    // 8 cards and a count of 3 it holds cards 5, 6 and 7, and appending them in that order keeps
    // the run's order on the target.
    const std::vector<NormalPoker*> run(source->current_pokers.end() - move.count,
                                        source->current_pokers.end());
    if (board.moves_system) board.moves_system->AppendStep(&board);
    board.PlaySound("move_card");
    for (NormalPoker* card : run) {
        source->StepRemovePoker(card);
        target->StepAppendPoker(card);
    }
    // Counts moves of whole runs, not cards; a deal returns earlier and is not counted.
    ++finish_moves;
    // Comes after the loop because only then does the target hold the whole run that may complete
    // a set.
    if (board.collect_system) board.collect_system->StartCollect(board, *target, kCollectDelay);
    return true;
}
