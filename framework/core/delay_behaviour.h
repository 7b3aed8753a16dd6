#pragma once
// Halcyra's core: the smallest pieces every screen and service stands on.
//
//   DelayBehaviour         a behaviour that runs an action after a wait
//   SingletonBehaviour<T>  one behaviour of a type, found among live objects or created
//   SingletonClass<T>      one plain object of a type, created on first use
//   Program                the app object with its four lifecycle hooks
//   MySystemHelper         the game clock every daily rule reads
//   AnalyticsHelper        the per-install id
//   LoomHelper             the main-thread queue other threads post to
//   BlockHelper            tokens that veto the restart on return from background
//
// Everything here runs on the main thread except LoomHelper::QueueOnMainThread.

#include <functional>

#include "engine/routine/behaviour.h"
#include "engine/routine/routine.h"

namespace Halcyra::Helpers {

class DelayBehaviour : public engine::Behaviour {
public:
    // Runs `action` (when not null) once `instruction` is over: scaled or real
    // seconds, the end of the frame, a condition. The wait is a step routine
    // of this behaviour, so it dies with the object or when the object is
    // deactivated; on an inactive object the request is dropped at once and
    // the action never runs, even after the object is activated again.
    void DelayDo(engine::WaitInstruction instruction, std::function<void()> action);

private:
    static engine::Routine DelayRoutine(engine::WaitInstruction instruction,
                                        std::function<void()> action);
};

}  // namespace Halcyra::Helpers
