#include "framework/core/delay_behaviour.h"

#include <utility>

#include "engine/core/object.h"

namespace Halcyra::Helpers {

void DelayBehaviour::DelayDo(engine::WaitInstruction instruction, std::function<void()> action) {
    // Checked here rather than left to StartRoutine, which would log a
    // warning: dropping on an inactive object is the documented behaviour.
    engine::Object* object = GetObject();
    if (object == nullptr || !object->ActiveInHierarchy() || object->IsDestroying()) return;
    StartRoutine(DelayRoutine(std::move(instruction), std::move(action)));
}

engine::Routine DelayBehaviour::DelayRoutine(engine::WaitInstruction instruction,
                                             std::function<void()> action) {
    co_await instruction;
    if (action) action();
}

}  // namespace Halcyra::Helpers
