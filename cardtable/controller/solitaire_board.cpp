/*
 * Runs one game of solitaire from its record to its result: it builds and deals or restores the
 * piles, saves them, and decides when the game is won, failed or handed back. BeginBoard sets up
 * the state in one call, then a coroutine shows the table and opens it to the player. During play
 * other systems call in to save, to test for a win and to report events. A win comes from either
 * the last collection or the automatic finish, and both join in the same closing animation.
 * solitaire_playing, result_hold and solitaire_completed guard these paths against running twice.
 */
#include "cardtable/controller/solitaire_board.h"

#include <algorithm>
#include <string>

#include "cardtable/board/board_layout.h"
#include "cardtable/board/collect_stack.h"
#include "cardtable/board/disable_system.h"
#include "cardtable/board/moves_system.h"
#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/board/score_system.h"
#include "cardtable/board/table_state.h"
#include "cardtable/board/timing_system.h"
#include "cardtable/controller/board_rules.h"
#include "cardtable/controller/collect_system.h"
#include "cardtable/levels/level_records.h"
#include "cardtable/records/game_data.h"
#include "cardtable/records/saved_game_check.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "framework/core/my_system_helper.h"
#include "framework/scenes/base_scene.h"

namespace {

constexpr float kDealFlightSeconds = 0.25f;
constexpr float kDealSpacingSeconds = 0.02f;
// After the last card starts, the deal waits 0.02 s and then this 0.2 s, which is 0.22 s against a
// flight of 0.25 s. The deal therefore finishes the remaining flights by force before it moves the
// cards to their columns.
constexpr float kDealSettleSeconds = 0.2f;
constexpr float kTurnSpacingSeconds = 0.025f;
constexpr float kRestoreShowSeconds = 0.1f;
constexpr float kWinDelaySeconds = 0.5f;
constexpr float kWinSoundSeconds = 1.0f;
constexpr float kSkipButtonSeconds = 1.0f;

std::string DealTweenId(const NormalPoker* poker) {
    return "board_deal_" + std::to_string(poker->InstanceId());
}

std::string PanelTweenId(const engine::Object* panel) {
    return "board_finish_panel_" + std::to_string(panel->InstanceId());
}

// The panel's pop: the scale's two axes move on their own clocks, the fade
// with them.
void PopPanel(engine::Object* panel, bool in) {
    engine::RectTransform* rect = &panel->Rect();
    auto* group = panel->GetComponent<engine::CanvasGroup>();
    if (!group) group = panel->AddComponent<engine::CanvasGroup>();
    // Each axis writes its own value and keeps the other's current one, so two tweens can run on
    // the same scale with different lengths.
    auto scale_x = [rect](float from, float to, float seconds) {
        return engine::Tween::Float(from, to, seconds,
                                    [rect](float v) { rect->SetScaleXY(v, rect->local_scale.y); });
    };
    auto scale_y = [rect](float from, float to, float seconds) {
        return engine::Tween::Float(from, to, seconds,
                                    [rect](float v) { rect->SetScaleXY(rect->local_scale.x, v); });
    };
    engine::Handle<engine::CanvasGroup> fade(group);
    auto alpha = [fade](float from, float to, float seconds) {
        return engine::Tween::Float(from, to, seconds, [fade](float v) {
            if (engine::CanvasGroup* g = fade.Get()) g->SetAlpha(v);
        });
    };
    // Opening and closing share one id, so a new pop ends the one still running instead of
    // fighting it over the scale and the fade.
    engine::TweenManager::Kill(PanelTweenId(panel));
    engine::Sequence sequence = engine::Sequence::Create();
    if (in) {
        rect->SetLocalScale({0.85f, 0.85f, 1});
        group->SetAlpha(0);
        sequence.Append(scale_x(0.85f, 1.1f, 0.25f))
            .Join(scale_y(0.85f, 1.1f, 0.3f))
            .Join(alpha(0, 1, 0.2f))
            .Append(scale_x(1.1f, 1, 0.1f))
            .Join(scale_y(1.1f, 1, 0.15f));
    } else {
        engine::Handle<engine::Object> handle = panel->GetHandle();
        // Closing starts from the present scale and alpha, not from 1, so a panel closed halfway
        // through its opening does not jump.
        sequence.Append(scale_x(rect->local_scale.x, 1.1f, 0.1f))
            .Join(scale_y(rect->local_scale.y, 1.1f, 0.15f))
            .Append(scale_x(1.1f, 0.85f, 0.2f))
            .Join(scale_y(1.1f, 0.85f, 0.25f))
            .Join(alpha(group->alpha, 0, 0.2f))
            .AppendCallback([handle] {
                if (engine::Object* p = handle.Get()) p->SetActive(false);
            });
    }
    sequence.SetId(PanelTweenId(panel)).SetTarget(engine::Handle<engine::Tracked>(panel));
}

}  // namespace

SolitaireBoard::SolitaireBoard() = default;
SolitaireBoard::~SolitaireBoard() {
    // The history's records hold handles only, but clear the pointer the
    // piles read before the history goes.
    step_buffer_system = nullptr;
    step_recorder = nullptr;
}

engine::Object* SolitaireBoard::BoardObject() const {
    return GetObject();
}

int SolitaireBoard::GetLayer() const {
    BaseScene* scene = play_scene_.Get();
    return scene ? scene->GetLayer() + 1 : 1;
}

SolitaireStart SolitaireBoard::SavedGameOrNewDeal(std::string_view saved_text) {
    if (std::optional<SolitaireStart> saved = SolitaireStart::FromSavedGame(saved_text)) {
        return *saved;
    }
    engine::Log::Warning(
        "The saved game cannot be restored; it is dropped (kept aside) and a new game dealt");
    GameData::Get().SetAsideSavedGame("the saved-game check refused it");
    return LevelRecords::RandomSolitaireStart();
}

// The record is taken by value because a coroutine can outlive the caller's argument. The scene
// crosses the frame as a handle; if it is destroyed meanwhile, BeginBoard gets null and the screen
// parts are simply not found.
engine::Routine SolitaireBoard::StartBoard(BaseScene* play_scene, SolitaireStart record) {
    engine::Handle<BaseScene> scene(play_scene);
    co_await engine::NextFrame();
    BeginBoard(scene.Get(), std::move(record));
}

engine::Object* SolitaireBoard::ScreenPart(std::string_view path) const {
    BaseScene* scene = play_scene_.Get();
    return scene ? scene->GetObject()->Find(path) : nullptr;
}

void SolitaireBoard::FindScreenParts() {
    engine::Object* blocker = ScreenPart("main_canvas/disable_game_pannel");
    engine::Object* panel = ScreenPart("main_canvas/skip_background");
    engine::Object* skip = ScreenPart("main_canvas/skip_animation_background");
    disable_game_pannel_ = blocker ? blocker->GetHandle() : engine::Handle<engine::Object>();
    skip_background_ = panel ? panel->GetHandle() : engine::Handle<engine::Object>();
    skip_animation_background_ = skip ? skip->GetHandle() : engine::Handle<engine::Object>();
    if (skip) skip->SetActive(false);
    if (blocker) blocker->SetActive(false);
    if (panel) {
        if (engine::Object* button_object = panel->Find("btn_skip")) {
            if (auto* button = button_object->GetComponent<engine::Button>()) {
                // The button belongs to the scene and this runs again for each new game, so old
                // listeners go first; otherwise one tap would call LevelCompleted several times.
                button->on_click.RemoveAllListeners();
                engine::Handle<SolitaireBoard> self(this);
                button->on_click.AddListener([self] {
                    if (SolitaireBoard* board = self.Get()) board->LevelCompleted();
                });
            }
        }
        panel->SetActive(false);
    }
    visable_level_completed = false;
}

// A play-screen template places its own piles; a board without one gets the
// default layout (cardtable/board/board_layout.h).
void SolitaireBoard::BuildTable() {
    engine::Object* self = GetObject();
    cardtable::board::FindOrBuildTable(self, *this);
    if (!self->GetComponent<CollectSystem>()) self->AddComponent<CollectSystem>();
    if (!self->Find("animation_root")) {
        engine::Object* root = engine::Object::Create("animation_root", self);
        root->Rect().SetSizeDelta({0, 0});
    }
    // The deal flies over the piles.
    self->Find("animation_root")->SetAsLastSibling();
    collect_system = self->GetComponent<CollectSystem>();
    // Unlike the collect system, these services are not added when absent, so the pointers may be
    // null and their users test them.
    hint_system = self->GetComponent<HintService>();
    auto_hint_system = self->GetComponent<AutoHintService>();
    goal_system = self->GetComponent<GoalService>();
    resurrection_system = self->GetComponent<MagicService>();
    tutorial_system = self->GetComponent<TutorialService>();
}

// Sets up a whole game in one call and may be called again on the same board for the next one. The
// order matters: the old cards go before the piles are filled, the piles are filled before the
// cards are counted, and the history is in place before runs are claimed.
void SolitaireBoard::BeginBoard(BaseScene* play_scene, SolitaireStart record) {
    // SaveBoard compares this number with the current one and writes nothing once they differ, so
    // a board from an earlier generation cannot overwrite newer data.
    record_generation_ = GameData::Generation();
    // Outside input first: a record that fails the saved-game check (a
    // damaged save from the preference store or the cloud) cannot be built.
    std::string reason;
    if (!CheckSavedGame(record.ToJsonObject(), &reason)) {
        engine::Log::Warning("The board refused its game record (" + reason +
                             "); the saved game is dropped (kept aside) and a new game dealt");
        GameData::Get().SetAsideSavedGame(reason);
        record = LevelRecords::RandomSolitaireStart();
    }

    solitaire_completed = false;
    result_hold = false;
    play_scene_ = engine::Handle<BaseScene>(play_scene);
    FindScreenParts();

    solitaire_playing = true;
    solitaire_start = std::move(record);
    // SaveInto sets this flag, so it separates a game that has been saved in play from a fresh
    // deal.
    const bool restored = solitaire_start.reverse_clone_data;
    for (NormalPoker* poker : GetObject()->GetComponentsInChildren<NormalPoker>(true)) {
        engine::Object::Destroy(poker->GetObject());
    }
    BuildTable();
    // Collections of an earlier game must not land on this one.
    if (collect_system) collect_system->StopAllRoutines();

    // A record with fewer columns than the table leaves the remaining columns empty: with 10
    // columns and 8 lists, columns 8 and 9 get kNone.
    for (std::size_t i = 0; i < normal_stacks.size(); ++i) {
        static const std::vector<int> kNone;
        normal_stacks[i]->StartStack(
            this, static_cast<int>(i),
            i < solitaire_start.normal_pokers.size() ? solitaire_start.normal_pokers[i] : kNone,
            restored);
    }
    for (std::size_t i = 0; i < collect_stacks.size(); ++i) {
        collect_stacks[i]->StartStack(this, static_cast<int>(i),
                                      i < solitaire_start.collect_pokers.size()
                                          ? &solitaire_start.collect_pokers[i]
                                          : nullptr);
    }
    next_stack->StartStack(this, &solitaire_start.next_hide_pokers);
    // Foundations count too, because a restored game may already have cards there. The win test
    // compares the foundations with this sum.
    total_poker = static_cast<int>(next_stack->current_pokers.size());
    for (NormalStack* stack : normal_stacks) {
        total_poker += static_cast<int>(stack->current_pokers.size());
    }
    for (CollectStack* stack : collect_stacks) {
        total_poker += static_cast<int>(stack->current_pokers.size());
    }
    for (NormalStack* stack : normal_stacks) stack->UpdatePokers();

    disable_system->Replay();
    if (hint_system) hint_system->StopHint();
    if (auto_hint_system) {
        auto_hint_system->StartSystem(*this);
        auto_hint_system->StopAutoHint();
    }
    if (goal_system) goal_system->StartGoalSystem(*this, solitaire_start.string_goal);
    timing_system->StartTiming(this, solitaire_start.play_time);
    score_system->StartScore(this, solitaire_start.play_scores);
    moves_system->StartMoves(this, solitaire_start.play_moves);
    if (resurrection_system) resurrection_system->StopRunning();
    if (tutorial_system) tutorial_system->StartTutorialSystem(*this);
    // The pointers are cleared first because the assignment destroys the old history; they are set
    // again once the new one exists.
    step_buffer_system = nullptr;
    step_recorder = nullptr;
    history_ = std::make_unique<StepBufferSystem>(*this, solitaire_start.string_buffer);
    step_buffer_system = history_.get();
    step_recorder = step_buffer_system;
    // A game saved in the quarter second between the move that finished a
    // run and the run's claim comes back with the run in its column.
    if (restored) CollectSystem::ClaimFinishedRuns(*this);
    // A quit during the deal animation must still find the deal.
    if (!restored) {
        // Written without SaveInto, so reverse_clone_data stays false in the written record.
        GameData::Get().string_play_data = solitaire_start.ToJsonString();
        GameData::RequestFlush();
    }

    // Coroutines of the previous game, such as a deal or a win animation, must not go on over the
    // new cards.
    StopAllRoutines();
    StartRoutine(StartBoardRunning(restored));
}

// The panel layout is run twice with a frame after each pass, and the piles are placed only then,
// when the panels have had time to settle.
engine::Routine SolitaireBoard::UpdateLayoutsRunning() {
    if (seams.update_layout_panels) seams.update_layout_panels();
    co_await engine::NextFrame();
    if (seams.update_layout_panels) seams.update_layout_panels();
    co_await engine::NextFrame();
    next_stack->UpdatePokers();
    for (NormalStack* stack : normal_stacks) stack->UpdateLayouts();
}

// Shows the table that BeginBoard has filled. A restored game appears at once; a new one is dealt:
// the cards gather at the stock, fly to their columns one by one, and the top cards are turned.
// Both ways end with the auto hint, the ready event and a save.
engine::Routine SolitaireBoard::StartBoardRunning(bool restored) {
    co_await engine::NextFrame();
    co_await UpdateLayoutsRunning();
    BaseScene* scene = play_scene_.Get();
    if (restored) {
        for (NormalStack* stack : normal_stacks) {
            for (NormalPoker* poker : stack->current_pokers) poker->StartAlpha(1);
        }
        for (CollectStack* stack : collect_stacks) {
            for (NormalPoker* poker : stack->current_pokers) poker->StartAlpha(1);
        }
        for (NormalPoker* poker : next_stack->current_pokers) poker->StartAlpha(1);
        co_await engine::WaitForSeconds(kRestoreShowSeconds);
        solitaire_start_playing = true;
        // A restored game may already qualify for the automatic finish, or may have been completed
        // by the runs claimed in BeginBoard, so both tests are made here.
        LevelCompletedByAllPokerOpen();
        LevelCompletedByAllPokerCollect();
    } else {
        std::string lock = kDealLockKey;
        if (scene) scene->AppendGraphicRaycaster(lock);
        std::vector<int> heights;
        for (NormalStack* stack : normal_stacks) {
            heights.push_back(static_cast<int>(stack->current_pokers.size()));
        }
        std::vector<NormalPoker*> order;
        for (const cardtable::controller::DealSlot& slot :
             cardtable::controller::DealOrder(heights)) {
            order.push_back(normal_stacks[slot.column]->current_pokers[slot.depth]);
        }
        engine::Object* start_marker = GetObject()->Find("next_stack_1");
        const engine::Vec2 start = start_marker ? start_marker->Rect().WorldPosition()
                                                : next_stack->GetObject()->Rect().WorldPosition();
        co_await engine::NextFrame();

        for (NormalPoker* poker : next_stack->current_pokers) {
            poker->GetObject()->Rect().SetWorldPosition(start);
            poker->StartAlpha(1);
        }
        engine::Object* animation_root = GetObject()->Find("animation_root");
        std::vector<engine::Vec2> targets;
        targets.reserve(order.size());
        for (NormalPoker* poker : order) {
            poker->StartAlpha(1);
            // The card changes parent first, so the position read next is its slot in the
            // coordinates of animation_root. That value must be saved before the card is moved to
            // the stock, for it is the target of its flight.
            poker->GetObject()->SetParent(animation_root, true);
            // Each card goes beneath the ones before it, so the first to fly lies on top of the
            // waiting pile.
            poker->GetObject()->SetAsFirstSibling();
            targets.push_back(poker->GetObject()->Rect().anchored_position);
            poker->GetObject()->Rect().SetWorldPosition(start);
        }
        if (seams.play_sound_loop) seams.play_sound_loop("send_card", 2);

        for (std::size_t i = 0; i < order.size(); ++i) {
            NormalPoker* poker = order[i];
            engine::RectTransform* rect = &poker->GetObject()->Rect();
            engine::Tween::To<engine::Vec2>(
                [rect] { return rect->anchored_position; },
                [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); }, targets[i],
                kDealFlightSeconds)
                .SetId(DealTweenId(poker))
                .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()));
            co_await engine::WaitForSeconds(kDealSpacingSeconds);
            // Once it has left the pile the card is raised above those already flying, so that
            // later cards of a column cover earlier ones.
            poker->GetObject()->SetAsLastSibling();
        }
        co_await engine::WaitForSeconds(kDealSettleSeconds);
        // The last cards may still be landing; they must sit on their slots
        // before they change parent, or their flight would go on in the
        // column's space.
        for (NormalPoker* poker : order) engine::TweenManager::Kill(DealTweenId(poker), true);
        next_stack->RevokePokers();
        for (NormalStack* stack : normal_stacks) {
            stack->RecoverPokers();
            if (stack->current_pokers.empty()) continue;
            NormalPoker* top = stack->current_pokers.back();
            top->poker_opening = true;
            top->OpenPokerFrontWithAnimation();
            stack->UpdatePokers();
            co_await engine::WaitForSeconds(kTurnSpacingSeconds);
        }
        solitaire_start_playing = true;
        // The scene is looked up again because many frames have passed since it was fetched and it
        // may be gone.
        scene = play_scene_.Get();
        if (scene) scene->DeleteGraphicRaycaster(lock);
    }
    scene = play_scene_.Get();
    if (scene) scene->ClearGraphicRaycasters();
    // Start-up figures are read from the log: this is the moment the player can play.
    engine::Log::Info(restored ? kPlayableResumed : kPlayableDealt);
    StartAutoHint();
    level_ready_event.Invoke(restored);
    if (seams.orientation_recover) seams.orientation_recover();
    // For a new deal this replaces the record BeginBoard wrote: the top cards are now open and
    // reverse_clone_data marks the game as one to restore.
    SaveBoard();
}

// Collects the table, the history, the clock, the moves and the score in one go, so that the parts
// of a record belong to the same moment. Without a history the buffer becomes a default JSON
// value.
void SolitaireBoard::SaveInto(SolitaireStart& record) const {
    cardtable::board::SavePilesInto(*this, record);
    record.string_buffer = history_ ? history_->ToBufferString(*this) : SolitaireStart::Json();
    record.play_time = timing_system->play_second();
    record.play_moves = moves_system->play_moves;
    record.play_scores = score_system->total_score;
    record.reverse_clone_data = true;
}

cardtable::rules::Board SolitaireBoard::Snapshot() const {
    return cardtable::board::Snapshot(*this, solitaire_start.suit_number);
}

void SolitaireBoard::SaveBoard() {
    if (!Available() || record_generation_ != GameData::Generation()) return;
    SaveInto(solitaire_start);
    GameData::Get().string_play_data = solitaire_start.ToJsonString();
    GameData::RequestFlush();
    ++save_count;
    if (seams.schedule_cloud_upload) seams.schedule_cloud_upload();
}

// Updates the text in memory like SaveBoard, but asks for no flush and no cloud upload and does
// not raise save_count.
void SolitaireBoard::SaveBoardWithPlayTime() {
    if (!Available() || record_generation_ != GameData::Generation()) return;
    // The whole game, not the time alone: a score or move count written
    // beside the piles of an older save would not match them (a collection
    // restored twice, points counted twice).
    SaveInto(solitaire_start);
    GameData::Get().string_play_data = solitaire_start.ToJsonString();
}

void SolitaireBoard::PlayerStart() {
    // The flag is part of the record, so the start event is raised once per game and the next
    // record brings its own flag.
    if (solitaire_start.player_start) return;
    solitaire_start.player_start = true;
    level_start_event.Invoke();
}

void SolitaireBoard::OpenPoker(NormalPoker* poker) {
    if (poker && seams.mission_card_open) {
        seams.mission_card_open(poker->poker_number, moves_system ? moves_system->play_moves : 0);
    }
}

// CollectSystem calls this before it checks the length, so links shorter than a full run are
// reported as well.
void SolitaireBoard::LinkCards(const std::vector<NormalPoker*>& start_pokers) {
    if (seams.mission_card_link) {
        seams.mission_card_link(static_cast<int>(start_pokers.size()),
                                moves_system ? moves_system->play_moves : 0);
    }
}

void SolitaireBoard::CreateSkipBackground() {
    // Set even when the scene has no panel; otherwise the test in LevelCompletedByAllPokerOpen
    // would try to open it again on each call.
    visable_level_completed = true;
    engine::Object* panel = skip_background_.Get();
    if (!panel) return;
    panel->SetActive(true);
    PopPanel(panel, true);
    if (seams.refresh_panel_labels) seams.refresh_panel_labels();
}

void SolitaireBoard::DestroySkipBackground() {
    visable_level_completed = false;
    if (engine::Object* panel = skip_background_.Get()) PopPanel(panel, false);
}

void SolitaireBoard::LevelCompletedByAllPokerOpen() {
    if (!solitaire_playing) return;
    // Acts on a change only: a board that stays ready does not pop the panel again, and one that
    // stops being ready closes it.
    const bool ready = cardtable::controller::AutoFinishReady(Snapshot());
    if (ready && !visable_level_completed) {
        CreateSkipBackground();
    } else if (!ready && visable_level_completed) {
        DestroySkipBackground();
    }
}

std::vector<NormalPoker*> SolitaireBoard::FoundationPokers() const {
    std::vector<NormalPoker*> out;
    for (CollectStack* stack : collect_stacks) {
        out.insert(out.end(), stack->current_pokers.begin(), stack->current_pokers.end());
    }
    return out;
}

void SolitaireBoard::ClearGameFromRecord() {
    GameData& data = GameData::Get();
    data.gameType = GameType::None;
    data.string_play_data.clear();
    if (history_) history_->Clear();
}

void SolitaireBoard::LevelCompletedByAllPokerCollect() {
    if (!solitaire_playing) return;
    // With 104 cards in play, 103 on the foundations still return here and 104 go on to the win.
    if (static_cast<int>(FoundationPokers().size()) < total_poker) return;
    // Cleared before the win starts, so a second call returns at the top and no second win routine
    // is begun.
    solitaire_playing = false;
    ClearGameFromRecord();
    if (visable_level_completed) DestroySkipBackground();
    StartRoutine(LevelCompletedByAllPokerCollectRunning());
}

engine::Routine SolitaireBoard::LevelCompletedByAllPokerCollectRunning() {
    if (seams.orientation_disable) seams.orientation_disable();
    level_completed_event.Invoke();
    co_await engine::WaitForSeconds(kWinDelaySeconds);
    co_await LevelCompletedAnimationRunning();
}

void SolitaireBoard::LevelCompleted() {
    // A second tap, or a tap after the win, must not finish the game twice.
    if (!Available()) return;
    // Tested before anything is changed, so a refused finish leaves the game as it was.
    if (!resurrection_system) {
        engine::Log::Warning(
            "The automatic finish needs the magic service, which this board lacks; ignored");
        return;
    }
    if (visable_level_completed) DestroySkipBackground();
    StopHint();
    timing_system->ResumeTiming();
    if (auto_hint_system) auto_hint_system->StopAutoHint();
    solitaire_playing = false;
    // ClearGameFromRecord sets the type to None, so it is read first; LevelCompletedRunning puts
    // it back if the finish fails.
    const GameType resume_type = GameData::Get().gameType;
    ClearGameFromRecord();
    disable_system->Disable(kCompletedHold);
    StartRoutine(LevelCompletedRunning(resume_type));
}

// Lets the magic service play the remaining cards, then counts the foundations. By then the
// blocker is up, the orientation is disabled and kCompletedHold is taken, and giving up must undo
// all three.
engine::Routine SolitaireBoard::LevelCompletedRunning(GameType resume_type) {
    StopHint();
    if (engine::Object* blocker = disable_game_pannel_.Get()) blocker->SetActive(true);
    if (seams.orientation_disable) seams.orientation_disable();
    level_completed_event.Invoke();
    if (resurrection_system) co_await resurrection_system->LevelCompleted(*this);
    if (static_cast<int>(FoundationPokers().size()) < total_poker) {
        // The finish gave up with cards still on the table. Raising the win now
        // would report a game the table does not show as won, so the game goes
        // back to the player, saved again as it stands.
        engine::Log::Error(
            "The automatic finish stopped with " +
            std::to_string(total_poker - static_cast<int>(FoundationPokers().size())) +
            " cards left on the table; the game goes on");
        if (engine::Object* blocker = disable_game_pannel_.Get()) blocker->SetActive(false);
        if (seams.orientation_recover) seams.orientation_recover();
        disable_system->Release(kCompletedHold);
        GameData::Get().gameType = resume_type;
        solitaire_playing = true;
        // The play data was emptied when the finish began, so without this save a quit could lose
        // the game.
        SaveBoard();
        co_return;
    }
    next_stack->current_pokers.clear();
    for (NormalStack* stack : normal_stacks) stack->current_pokers.clear();
    co_await LevelCompletedAnimationRunning();
}

// Both wins end here. The goal system goes first, then come the stopped clock, the time bonus and
// the card animation, and at last the result.
engine::Routine SolitaireBoard::LevelCompletedAnimationRunning() {
    if (engine::Object* blocker = disable_game_pannel_.Get()) blocker->SetActive(true);
    if (goal_system) {
        bool raised_result = false;
        // raised_result lives in this coroutine's frame, so the goal system can write it through
        // the reference across its waits. When it comes back true, this routine ends without a
        // bonus, an animation or a result of its own.
        co_await goal_system->LevelCompleted(*this, raised_result);
        if (raised_result) co_return;
    }
    if (solitaire_completed) co_return;
    // The clock stops before the one-second sound, so that second counts neither in the time bonus
    // nor in the result.
    timing_system->PauseTiming();
    PlaySound("level_complete");
    co_await engine::WaitForSeconds(kWinSoundSeconds);
    score_system->SetScore(cardtable::controller::ScoreWithTimeBonus(score_system->total_score,
                                                                     timing_system->play_second()));
    const std::vector<NormalPoker*> win_cards = FoundationPokers();
    win_pokers_ = ToHandles(win_cards);
    if (solitaire_start.level_tutorial) {
        LevelCompletedWithLogic(win_cards);
        co_return;
    }
    PlaySound("victory_animation");
    co_await engine::WaitForEndOfFrame();
    // Started beside this routine and not awaited, so its one-second delay runs while the
    // animation plays.
    StartRoutine(SkipAniamtion(win_pokers_));
    const std::vector<NormalPoker*> cards = LivePokers(win_pokers_);
    std::vector<int> values;
    values.reserve(cards.size());
    for (NormalPoker* poker : cards) values.push_back(poker->poker_index);
    const std::vector<bool> flies = cardtable::controller::WinAnimationSelection(values);
    PokerHandles flying;
    hidden_win_cards = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (flies[i]) {
            flying.emplace_back(cards[i]);
        } else {
            // The other cards are hidden, not destroyed; win_pokers_ still holds them, and
            // LevelCompletedWithLogic destroys them with the rest.
            cards[i]->GetObject()->SetActive(false);
            ++hidden_win_cards;
        }
    }
    if (seams.win_animation) co_await seams.win_animation(*this, flying);
    LevelCompletedWithLogic(LivePokers(win_pokers_));
}

engine::Routine SolitaireBoard::SkipAniamtion(PokerHandles running_pokers) {
    co_await engine::WaitForSeconds(kSkipButtonSeconds);
    engine::Object* skip = skip_animation_background_.Get();
    if (!skip) co_return;
    skip->SetActive(true);
    if (auto* button = skip->GetComponent<engine::Button>()) {
        button->on_click.RemoveAllListeners();
        engine::Handle<SolitaireBoard> self(this);
        button->on_click.AddListener([self, running_pokers] {
            if (SolitaireBoard* board = self.Get()) {
                board->LevelCompletedWithLogic(LivePokers(running_pokers));
            }
        });
    }
}

void SolitaireBoard::LevelCompletedWithLogic(const std::vector<NormalPoker*>& running_pokers) {
    // The skip button and the end of the animation both lead here; the first one raises the result
    // and the other returns.
    if (solitaire_completed) return;
    if (seams.stop_sound) seams.stop_sound("victory_animation");
    if (engine::Object* skip = skip_animation_background_.Get()) skip->SetActive(false);
    StopAllRoutines();
    solitaire_completed = true;
    SolitaireResult result;
    result.play_ticks = Halcyra::Helpers::MySystemHelper::Now().Ticks();
    result.level_completed = true;
    result.play_second = timing_system->play_second();
    result.suit_number = solitaire_start.suit_number;
    result.play_moves = moves_system->play_moves;
    result.play_score = score_system->total_score;
    // The cards go after the listeners: they may still want to look at them.
    std::vector<engine::Handle<engine::Object>> cards;
    cards.reserve(running_pokers.size());
    for (NormalPoker* poker : running_pokers) cards.push_back(poker->GetObject()->GetHandle());
    level_result_event.Invoke(result);
    // From here only local handles are used, since a listener may already have destroyed cards.
    for (const engine::Handle<engine::Object>& card : cards) {
        if (engine::Object* object = card.Get()) engine::Object::Destroy(object);
    }
}

void SolitaireBoard::LevelFaild(bool level_faild) {
    // solitaire_playing stays true here, which is how ReleaseResultHold knows that the game can go
    // on.
    if (!solitaire_playing || result_hold) return;
    result_hold = true;
    disable_system->Disable(kResultHold);
    if (seams.orientation_disable) seams.orientation_disable();
    if (auto_hint_system) auto_hint_system->SetPaused(true);
    timing_system->PauseTiming();
    SolitaireResult result;
    result.play_ticks = Halcyra::Helpers::MySystemHelper::Now().Ticks();
    result.level_completed = false;
    result.level_faild = level_faild;
    level_result_event.Invoke(result);
}

void SolitaireBoard::ReleaseResultHold() {
    if (!result_hold) return;
    // The hold is released even for a game that is over, but the orientation and the hints come
    // back only while the game is in play.
    result_hold = false;
    disable_system->Release(kResultHold);
    // A failed goal ended the game for good: nothing to give back.
    if (!solitaire_playing) return;
    if (seams.orientation_recover) seams.orientation_recover();
    if (auto_hint_system) auto_hint_system->SetPaused(false);
    StartAutoHint();
}

void SolitaireBoard::Resurrection() {
    ReleaseResultHold();
    GameData::Get().level_easy = true;
    ++solitaire_start.magic_number;
    if (!resurrection_system) {
        engine::Log::Warning("The magic needs the magic service, which this board lacks; ignored");
        return;
    }
    resurrection_system->Resurrection(*this);
}

void SolitaireBoard::UpdateLayouts() {
    // Hints stop first because the cards they point at are about to move; the new layout arrives
    // over the next two frames.
    StopHint();
    if (auto_hint_system) auto_hint_system->StopAutoHint();
    BaseScene* scene = play_scene_.Get();
    if (scene) scene->UpdateVisable(true);
    StartRoutine(UpdateLayoutsRunning());
}

void SolitaireBoard::StartCollect(NormalStack* stack) {
    if (stack && collect_system) collect_system->StartCollect(*this, *stack, 0);
}

// Goes by the count, not by the shared flag, so it stays true while any one of several collections
// is in flight.
bool SolitaireBoard::CollectionRunning() const {
    return collect_system && collect_system->InFlight() > 0;
}

// A board may lack the hint, auto-hint or goal service; this and the following forwards then do
// nothing.
void SolitaireBoard::StopHint() {
    if (hint_system) hint_system->StopHint();
}

void SolitaireBoard::StartAutoHint() {
    if (auto_hint_system) auto_hint_system->StartHint();
}

void SolitaireBoard::PauseAutoHint(bool paused) {
    if (auto_hint_system) auto_hint_system->SetPaused(paused);
}

void SolitaireBoard::GoalUpdateStep(int moves) {
    if (goal_system) goal_system->UpdateStep(moves);
}

void SolitaireBoard::GoalUpdateSeconds(int seconds) {
    if (goal_system) goal_system->UpdateSeconds(seconds);
}

void SolitaireBoard::GoalStartClearStack() {
    if (goal_system) goal_system->StartClearStack();
}
