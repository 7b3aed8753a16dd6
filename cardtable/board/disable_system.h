#pragma once
// DisableSystem: the board's input locks.
//
// Three timers and a set of named holds. The general timer and the named
// holds gate every tap, drag, deal and button; the drag and undo timers gate
// only those. A timer is only ever raised: a short lock asked for during a
// longer one never shortens it. Named holds are taken by a column during its
// drag ("normal_stack_{0}"), by the automatic finish ("running_completed") and
// by each run collection ("collect_system_{guid}"), and released by their
// owner; Replay drops them all at a game start.
//
// The timers count down on the scaled clock in Update (Tick), stopping at 0.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

class DisableSystem : public engine::Component {
public:
    float disable_drag_duration = 0;  // seconds until a drag may begin
    float disable_undo_duration = 0;  // seconds until undo may run
    float disable_hand_duration = 0;  // seconds of the general lock
    std::vector<std::string> disable_hand_guids;

    void Disable(std::string_view guid);
    void Release(std::string_view guid);
    void Disable(float duration);
    void DisableDrag(float duration);
    void DisableUndo(float duration);

    bool Available() const { return disable_hand_guids.empty() && disable_hand_duration <= 0; }
    bool AvailableDrag() const { return disable_drag_duration <= 0; }
    bool AvailableUndo() const { return disable_undo_duration <= 0; }

    // Drops the named holds; the timers keep running.
    void Replay() { disable_hand_guids.clear(); }
    // Counts the three timers down by `delta` seconds.
    void Tick(float delta);

protected:
    void Update() override;
};
