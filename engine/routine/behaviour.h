#pragma once
// Behaviour: a Component that hosts step routines (engine/routine/routine.h).

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace engine {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // Runs the routine at once up to its first wait. On a host whose object
    // is not active in the hierarchy (or is being destroyed) the routine is
    // dropped unstarted with a warning and a null handle is returned.
    RoutineHandle StartRoutine(Routine routine);
    // Ends one routine of this host; a stale or foreign handle does nothing.
    // A routine may stop itself: it ends at its next wait.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    int RunningRoutineCount() const { return routine_count_; }

private:
    friend class RoutineScheduler;
    void OnLeftHierarchy() override { StopAllRoutines(); }

    int routine_count_ = 0;
};

}  // namespace engine
