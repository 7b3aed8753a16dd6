/*
 * Shows an event level's goal panel, feeds the board's counters and frame time to the tracker, and
 * carries out its verdicts. Verdicts from Update, StartClearStack and StartCollectStack meet in
 * Apply, which either reports a failure or starts GoalReachedRunning. The board's own win comes in
 * through LevelCompleted and leads to the same sequence, with goal_running keeping the two routes
 * from starting it twice. StartGoalSystem has to run first, since it sets the board handle and the
 * tracker used by the rest.
 */
#include "cardtable/playaids/goal_system.h"

#include <vector>

#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/goals/level_goal.h"
#include "engine/app/time.h"
#include "engine/base/format.h"
#include "engine/core/object.h"
#include "engine/device/device.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/base_scene.h"

using cardtable::goals::GoalVerdict;

// Routines are stopped before the state is reset, because a sequence left over from the previous
// game would otherwise go on against the new one. A stopped sequence never reaches its own reset
// of goal_running, so the flag is cleared here. A line that does not parse becomes a default
// LevelGoal.
void GoalSystem::StartGoalSystem(SolitaireBoard& board, const std::string& string_goal) {
    StopAllRoutines();
    board_ = board.GetHandle<SolitaireBoard>();
    goal_running = false;
    game_waiting_ = false;
    tracker = cardtable::goals::GoalTracker(
        cardtable::goals::ParseGoalLine(string_goal).value_or(cardtable::goals::LevelGoal{}));
    StartGoalPanel(board);
}

namespace {

engine::Text* TextOf(engine::Object* object) {
    return object ? object->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// Null when there is no panel or no such part, so callers test the result and need no separate
// check for the panel.
engine::Object* GoalSystem::PanelPart(const char* path) const {
    engine::Object* panel = goal_layouts_.Get();
    return panel ? panel->Find(path) : nullptr;
}

// An event level swaps the title bar (time, moves, score) for the goal
// panel; any other game keeps the title bar.
void GoalSystem::StartGoalPanel(SolitaireBoard& board) {
    // Cleared first, so that every early return below leaves PanelPart finding nothing instead of
    // a panel from an earlier start.
    goal_layouts_ = {};
    Halcyra::ScenesManager::BaseScene* scene = board.PlayScene();
    engine::Object* root = scene ? scene->GetObject() : nullptr;
    engine::Object* title = root ? root->Find(kTitleLayouts) : nullptr;
    engine::Object* goal = root ? root->Find(kGoalLayouts) : nullptr;
    const bool has_goal = HasGoal();
    if (title) title->SetActive(!has_goal);
    if (goal) goal->SetActive(has_goal);
    if (!has_goal || !goal) return;
    goal_layouts_ = goal->GetHandle();
    if (engine::Object* light = PanelPart(kLight)) light->SetActive(false);
    if (engine::Text* label = TextOf(PanelPart(kGoalLabel))) label->SetText(GoalLabelText());
    if (engine::Object* box = PanelPart(kRemainBackground)) {
        box->SetActive(tracker.Goal().HasLimit());
    }
    UpdateRemainUI();
}

std::string GoalSystem::GoalLabelText() const {
    const cardtable::goals::GoalText text = cardtable::goals::ChooseGoalText(tracker.Goal());
    if (text.key.empty()) return "";
    const std::string pattern =
        Halcyra::Localization::LocalizationHelper::Get()->GetString(text.key, " ");
    if (pattern == " ") return "";  // a missing key gives an empty text
    // With one or two values they are formatted into the pattern in order; with any other count
    // the pattern is shown as it stands.
    if (text.value_count == 1) return engine::Format(pattern, text.values[0]);
    if (text.value_count == 2) return engine::Format(pattern, text.values[0], text.values[1]);
    return pattern;
}

std::string GoalSystem::RemainLabelText() const {
    return tracker.RemainText();
}

void GoalSystem::UpdateRemainUI() {
    if (engine::Text* label = TextOf(PanelPart(kRemainLabel))) label->SetText(RemainLabelText());
}

// Only stores the count and refreshes the label. No verdict is applied here, so a limit that has
// been used up takes effect when Update next steps the tracker.
void GoalSystem::UpdateStep(int moves) {
    if (!HasGoal()) return;
    tracker.UpdateStep(moves);
    UpdateRemainUI();
}

void GoalSystem::UpdateSeconds(int seconds) {
    if (!HasGoal()) return;
    tracker.UpdateSeconds(seconds);
    UpdateRemainUI();
}

// The columns are counted afresh from a snapshot at each call, so callers need not keep a running
// total. StartCollectStack does the same for the foundations.
void GoalSystem::StartClearStack() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal()) return;
    Apply(tracker.StartClearStack(cardtable::goals::CountEmptyColumns(board->Snapshot()),
                                  board->solitaire_playing));
}

void GoalSystem::StartCollectStack() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal()) return;
    Apply(tracker.StartCollectStack(cardtable::goals::CountFilledFoundations(board->Snapshot()),
                                    board->solitaire_playing));
}

void GoalSystem::Update() {
    SolitaireBoard* board = board_.Get();
    if (!board || !HasGoal() || tracker.Ended()) return;
    // A board without a disable_system counts as unlocked. Any one of the three conditions is
    // enough to tell the tracker that the board is still settling.
    const bool locked = board->disable_system && !board->disable_system->Available();
    const bool settling = game_waiting_ || board->CollectionRunning() || locked;
    Apply(tracker.Step(engine::Time::DeltaTime(), board->solitaire_playing, settling));
}

// A failure is reported at once, with true marking it as a missed goal, whereas the hint's stuck
// ending passes false. A reached goal clears solitaire_playing right away but leaves the result to
// the sequence, which starts only if goal_running is not yet set.
void GoalSystem::Apply(GoalVerdict verdict) {
    SolitaireBoard* board = board_.Get();
    if (!board || verdict == GoalVerdict::kNone) return;
    if (verdict == GoalVerdict::kFailed) {
        board->LevelFaild(true);
        board->solitaire_playing = false;
        return;
    }
    board->solitaire_playing = false;
    if (!goal_running) {
        goal_running = true;
        StartRoutine(GoalReachedRunning());
    }
}

// Does not wait for the sequence: it returns as soon as that is started, and raised_result tells
// the caller that the result will come from here. It is also true when Apply started the sequence
// earlier, so the board still leaves the win to this component.
engine::Routine GoalSystem::LevelCompleted(SolitaireBoard& board, bool& raised_result) {
    raised_result = false;
    if (!HasGoal()) co_return;
    // An event level is won through its own sequence. It runs on this
    // component rather than inside the board's win sequence, because raising
    // the result stops every routine of the board, the awaiting one included.
    raised_result = true;
    board_ = board.GetHandle<SolitaireBoard>();
    if (!goal_running) {
        goal_running = true;
        StartRoutine(GoalReachedRunning());
    }
}

engine::Routine GoalSystem::GoalReachedRunning() {
    SolitaireBoard* board = board_.Get();
    if (!board) co_return;
    if (board->timing_system) board->timing_system->PauseTiming();
    if (board->seams.orientation_disable) board->seams.orientation_disable();
    board->PlaySound("goal_completed");
    if (board->disable_system) board->disable_system->Disable(kReachedLockKey);
    std::string lock = kReachedLockKey;
    if (engine::Object* light = PanelPart(kLight)) {
        // The light sweeps across the panel, one screen width either side.
        light->SetActive(true);
        // On a screen 1080 wide the light travels from -1080 to 1080.
        const float width = static_cast<float>(engine::Device::ScreenSize().width);
        engine::RectTransform* rect = &light->Rect();
        rect->SetAnchoredX(-width);
        engine::Tween::Float(-width, width, kReachedSeconds, [rect](float x) {
            rect->SetAnchoredX(x);
        }).SetTarget(engine::Handle<engine::Tracked>(light));
    }
    Halcyra::ScenesManager::BaseScene* scene = board->PlayScene();
    // The screen may be gone after the wait, so it is held by handle and looked up again before
    // its touch lock is taken off.
    engine::Handle<Halcyra::ScenesManager::BaseScene> scene_handle(scene);
    if (scene) scene->AppendGraphicRaycaster(lock);
    co_await engine::WaitForSeconds(kReachedSeconds);
    if (auto* still = scene_handle.Get()) still->DeleteGraphicRaycaster(lock);
    // The raw pointer from before the wait may be stale, so the board is fetched again from its
    // handle.
    board = board_.Get();
    if (!board) co_return;
    if (board->disable_system) board->disable_system->Release(kReachedLockKey);
    // Gathered only after the wait, so the list matches the piles at the moment of the win:
    // foundations first, then columns, then stock.
    std::vector<NormalPoker*> cards;
    for (CollectStack* stack : board->collect_stacks) {
        cards.insert(cards.end(), stack->current_pokers.begin(), stack->current_pokers.end());
    }
    for (NormalStack* stack : board->normal_stacks) {
        cards.insert(cards.end(), stack->current_pokers.begin(), stack->current_pokers.end());
    }
    if (board->next_stack) {
        cards.insert(cards.end(), board->next_stack->current_pokers.begin(),
                     board->next_stack->current_pokers.end());
    }
    board->LevelCompletedWithLogic(cards);
    goal_running = false;
}
