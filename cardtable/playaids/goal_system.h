#pragma once
// GoalSystem: the event level's goals on the board.
//
// The goal line comes from the game record. GoalTracker judges; this
// component feeds it the board's counters and its frame deltas and carries the
// verdict out: a reached goal wins the level after a 2 s goal-reached
// sequence (input held), a failure by moves or time reports the failed result.
// Either way the board stops playing at once, so nothing more is saved.
//
// A board whose record has no goal line (or an unusable one, logged by the
// parser) has no goals: this component then judges nothing and leaves the
// board's own win sequence alone.

#include <string>

#include "cardtable/controller/board_services.h"
#include "cardtable/goals/goal_tracker.h"
#include "engine/core/handle.h"

namespace engine {
class Object;
}

class GoalSystem : public GoalService {
public:
    static constexpr float kReachedSeconds = 2.0f;
    static constexpr const char* kReachedLockKey = "goal_system_completed";
    // The play screen's pieces (paths from the screen's root, then from the panel).
    static constexpr const char* kTitleLayouts = "main_canvas/title_layouts";
    static constexpr const char* kGoalLayouts = "main_canvas/goal_layouts";
    static constexpr const char* kLight = "background/light";
    static constexpr const char* kGoalLabel = "pannel_layouts/goal_label";
    static constexpr const char* kRemainBackground = "pannel_layouts/remian_background";
    static constexpr const char* kRemainLabel = "pannel_layouts/remian_background/remian_label";

    cardtable::goals::GoalTracker tracker;
    bool goal_running = false;  // the goal-reached sequence is under way

    bool HasGoal() const { return tracker.Goal().HasAnyGoal(); }

    void StartGoalSystem(SolitaireBoard& board, const std::string& string_goal) override;
    engine::Routine LevelCompleted(SolitaireBoard& board, bool& raised_result) override;
    void SetGameWaiting(bool waiting) override { game_waiting_ = waiting; }
    void StartCollectStack() override;
    void StartClearStack() override;
    void UpdateStep(int moves) override;
    void UpdateSeconds(int seconds) override;

    void Update() override;

    // The goal panel's text and remaining box as shown now ("" without a panel).
    std::string GoalLabelText() const;
    std::string RemainLabelText() const;

private:
    void Apply(cardtable::goals::GoalVerdict verdict);
    void StartGoalPanel(SolitaireBoard& board);
    void UpdateRemainUI();
    engine::Object* PanelPart(const char* path) const;
    engine::Routine GoalReachedRunning();

    engine::Handle<SolitaireBoard> board_;
    engine::Handle<engine::Object> goal_layouts_;
    bool game_waiting_ = false;
};
