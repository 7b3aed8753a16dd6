/*
 * Runs the manual hint as a chain of routines over a dimmer. StartHint sets hint_running and
 * starts StartHintRunning, which searches a snapshot of the board and hands over to HintPoker or
 * BlinkStock, or reports a stuck game. Both build one ghost, keep it in hint_object_ and animate
 * it with tweens that share this component's id. That shared state lets StopHint end the hint at
 * any point: it stops the routines, kills the tweens by id and destroys the ghost.
 */
#include "cardtable/playaids/hint_system.h"

#include <string>

#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/ghost_copy.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace {

// The instance id makes the tween id differ between components, so killing by it leaves the tweens
// of other hint systems running.
std::string TweenIdOf(const HintSystem& hint) {
    return "hint_system_" + std::to_string(hint.InstanceId());
}

}  // namespace

// The flag is set here and not in the routine, so a second press in the same frame is already
// refused. The routine gets a handle because it waits before it first touches the board.
void HintSystem::StartHint(SolitaireBoard& board) {
    if (hint_running || !board.Available()) return;
    hint_running = true;
    StartRoutine(StartHintRunning(board.GetHandle<SolitaireBoard>()));
}

void HintSystem::Awake() {
    FindBackgroundButton();
}

// Looked up again until found: the component may wake before the template
// has built the board's children.
engine::Object* HintSystem::FindBackgroundButton() {
    if (engine::Object* known = background_button_.Get()) return known;
    engine::Object* dimmer = GetObject()->Find(kBackgroundButton);
    if (!dimmer) return nullptr;
    // Once the handle is stored, later calls return early, so the listener is added once per
    // dimmer object and the dimmer is hidden only on its first lookup.
    background_button_ = dimmer->GetHandle();
    dimmer->SetActive(false);
    if (auto* button = dimmer->GetComponent<engine::Button>()) {
        // The button may outlive this component, so the listener holds a handle and does nothing
        // once the component is gone.
        engine::Handle<HintSystem> self = GetHandle<HintSystem>();
        button->on_click.AddListener([self] {
            if (HintSystem* hint = self.Get()) hint->StopHint();
        });
    }
    return dimmer;
}

void HintSystem::StartHintBackground() {
    if (engine::Object* dimmer = FindBackgroundButton()) {
        dimmer->SetActive(true);
        // Over the piles; the ghosts, made after it, come above it.
        dimmer->SetAsLastSibling();
    }
}

void HintSystem::StopHintBackground() {
    if (engine::Object* dimmer = FindBackgroundButton()) dimmer->SetActive(false);
}

// Stopping the routines means the end of StartHintRunning is not reached, so hiding the dimmer and
// clearing the flag are done here as well. Without the reset of hint_running, StartHint would
// refuse every later press.
void HintSystem::StopHint() {
    if (!hint_running) return;
    StopHintBackground();
    StopAllRoutines();
    KillTweens();
    hint_running = false;
    DestroyHintObject();
}

void HintSystem::OnDestroy() {
    KillTweens();
}

void HintSystem::KillTweens() {
    engine::TweenManager::Kill(TweenIdOf(*this));
}

void HintSystem::DestroyHintObject() {
    if (engine::Object* ghost = hint_object_.Get()) engine::Object::Destroy(ghost);
    hint_object_ = {};
}

engine::Routine HintSystem::StartHintRunning(engine::Handle<SolitaireBoard> handle) {
    co_await engine::WaitForEndOfFrame();
    SolitaireBoard* board = handle.Get();
    if (!board) {
        hint_running = false;
        co_return;
    }
    if (board->auto_hint_system) board->auto_hint_system->StopAutoHint();
    // Raised before the search so that the ghosts, created later under the same object, become
    // later siblings and are drawn above it.
    StartHintBackground();
    last_hint = cardtable::assist::FindManualHint(board->Snapshot());
    switch (last_hint.kind) {
        case cardtable::assist::ManualHint::Kind::kMove:
            co_await HintPoker(*board, last_hint.move);
            break;
        case cardtable::assist::ManualHint::Kind::kStockBlink: co_await BlinkStock(*board); break;
        case cardtable::assist::ManualHint::Kind::kStuck:
            // No move and no card to deal: the game cannot go on, which is
            // neither a win nor the failure of a goal.
            board->LevelFaild(false);
            break;
    }
    hint_running = false;
    StopHintBackground();
    // The hint takes over a second, and the board may have gone in that time, hence the second
    // lookup through the handle.
    if (SolitaireBoard* still = handle.Get()) still->StartAutoHint();
}

engine::Routine HintSystem::HintPoker(SolitaireBoard& board, cardtable::assist::HintMove move) {
    co_await engine::WaitForEndOfFrame();
    const int columns = static_cast<int>(board.normal_stacks.size());
    // The move was found before the wait, so its indices are checked against the piles as they are
    // now. On a mismatch the hint simply ends, and StartHintRunning does the tidying up.
    if (move.from < 0 || move.from >= columns || move.to < 0 || move.to >= columns) co_return;
    NormalStack* source = board.normal_stacks[move.from];
    NormalStack* target = board.normal_stacks[move.to];
    const int size = static_cast<int>(source->current_pokers.size());
    if (move.run_start < 0 || move.run_start >= size) co_return;

    DestroyHintObject();
    NormalPoker* first = source->current_pokers[move.run_start];
    engine::Object* ghost = engine::Object::Create(string_hint_game_object, GetObject());
    // The container sits at the first card of the run, so moving this one object carries the whole
    // run and keeps the spacing between the cards.
    ghost->Rect().SetWorldPosition(first->GetObject()->Rect().WorldPosition());
    auto* group = ghost->AddComponent<engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->interactable = false;
    // The run reaches to the end of the column: with 7 cards and run_start 4, cards 4, 5 and 6 are
    // copied. Each frame is created before its card copy and so lies behind it.
    for (int i = move.run_start; i < size; ++i) {
        engine::Object* card = source->current_pokers[i]->GetObject();
        if (engine::Object* frame = cardtable::playaids::HintTemplate(kHintFrame, ghost)) {
            frame->Rect().SetWorldPosition(card->Rect().WorldPosition());
        }
        cardtable::playaids::CopyImages(*card, ghost);
    }
    cardtable::playaids::DestroyRaycast(ghost);
    hint_object_ = ghost->GetHandle();

    const engine::Vec3 landing = target->HintPosition(ghost);
    engine::Object* parent = ghost->Parent();
    const engine::Vec2 from = ghost->Rect().WorldPosition();
    // The landing point is taken as local to the ghost's parent and converted, so that both ends
    // of the flight are in the same space. Without a parent its x and y are used directly.
    const engine::Vec2 to = parent ? parent->Rect().LocalToScreen({landing.x, landing.y})
                                   : engine::Vec2{landing.x, landing.y};
    engine::Handle<engine::Object> ghost_handle = hint_object_;
    engine::Tween::Float(0, 1, kFlightSeconds,
                         [ghost_handle, from, to](float t) {
                             if (engine::Object* g = ghost_handle.Get()) {
                                 // A straight line: from x 100 to x 300, t = 0.5 gives 200.
                                 g->Rect().SetWorldPosition(from + (to - from) * t);
                             }
                         })
        .SetTarget(engine::Handle<engine::Tracked>(ghost))
        .SetId(TweenIdOf(*this));
    // Counted from the start of the 0.9 s flight, so the ghost rests on the target for about 0.2 s
    // before it fades. With the 0.2 s fade and the 0.15 s pause after it, the hint lasts about
    // 1.45 s.
    co_await engine::WaitForSeconds(kFlightHoldSeconds);

    engine::Handle<engine::CanvasGroup> group_handle = group->GetHandle<engine::CanvasGroup>();
    engine::Tween::Float(1, kFadeAlpha, kFadeSeconds,
                         [group_handle](float alpha) {
                             if (engine::CanvasGroup* g = group_handle.Get()) g->SetAlpha(alpha);
                         })
        .SetTarget(engine::Handle<engine::Tracked>(ghost))
        .SetId(TweenIdOf(*this));
    co_await engine::WaitForSeconds(kFadeSeconds);
    DestroyHintObject();
    co_await engine::WaitForSeconds(kAfterSeconds);
}

engine::Routine HintSystem::BlinkStock(SolitaireBoard& board) {
    co_await engine::WaitForEndOfFrame();
    if (!board.next_stack || board.next_stack->current_pokers.empty()) co_return;
    NormalPoker* top = board.next_stack->current_pokers.back();
    DestroyHintObject();
    engine::Object* ghost = engine::Object::Create(string_hint_game_object, GetObject());
    ghost->Rect().SetWorldPosition(top->GetObject()->Rect().WorldPosition());
    auto* group = ghost->AddComponent<engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->interactable = false;
    group->SetAlpha(kFadeAlpha);
    // The frame alone marks the stock when the template exists; the copy of the top card is the
    // fallback.
    if (engine::Object* frame = cardtable::playaids::HintTemplate(kHintFrame, ghost)) {
        frame->Rect().SetWorldPosition(top->GetObject()->Rect().WorldPosition());
    } else {
        cardtable::playaids::CopyImages(*top->GetObject(), ghost);
    }
    cardtable::playaids::DestroyRaycast(ghost);
    hint_object_ = ghost->GetHandle();

    engine::Handle<engine::CanvasGroup> group_handle = group->GetHandle<engine::CanvasGroup>();
    engine::Tween::Float(kFadeAlpha, 1, kBlinkHalfSeconds,
                         [group_handle](float alpha) {
                             if (engine::CanvasGroup* g = group_handle.Get()) g->SetAlpha(alpha);
                         })
        .SetLoops(kBlinkCount * 2, engine::LoopType::Yoyo)
        .SetTarget(engine::Handle<engine::Tracked>(ghost))
        .SetId(TweenIdOf(*this));
    co_await engine::WaitForSeconds(kBlinkHalfSeconds * 2 * kBlinkCount);
    DestroyHintObject();
}
