#pragma once
// How the start-up's routines run one entry of MyGameHelper::Hooks(): an
// empty call does nothing, an empty awaited step is over at once. Awaited
// steps are named by member (a plain value: g++ 12 destroys temporaries
// made inside a co_await twice) and read from the table when they start, so
// a step that replaced an entry is seen by the next one.
#include "engine/routine/routine.h"
#include "progression/startup/startup_hooks.h"

namespace startup_steps {

void Run(const StartupHooks::Call& call);
engine::Routine Await(StartupHooks::Awaited StartupHooks::*member);
engine::Routine LoadBundle(const char* bundle);

}  // namespace startup_steps
