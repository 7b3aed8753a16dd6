/*
 * Keeps a memory class flag and a shared view of the default scene stack in one function-local
 * state. The start-up call settles the flag, while the background calls walk whatever stack was
 * set last, counting its scenes afresh each time.
 */
#include "screens/device/system_info_helper.h"

#include <string>

#include "engine/base/log.h"
#include "engine/device/device.h"

namespace {

struct SystemInfoState {
    bool system_available = true;
    std::shared_ptr<SceneStackView> stack;
};

SystemInfoState& State() {
    static SystemInfoState state;
    return state;
}

}  // namespace

void SystemInfoHelper::StartInitialized() {
    StartInitialized(engine::Device::SystemMemoryMB());
}

void SystemInfoHelper::StartInitialized(int memory_mb) {
    // Exactly 3072 MB still clears the flag and 3073 leaves it. A later call with more memory does
    // not set it again; only ResetForTests does.
    if (memory_mb <= kHighEndAboveMB) State().system_available = false;
    engine::Log::Info("Device memory " + std::to_string(memory_mb) +
                      " MB: " + (State().system_available ? "high-end" : "not high-end"));
}

bool SystemInfoHelper::IsHighEquipment() {
    return State().system_available;
}

void SystemInfoHelper::UpdateBackground(int number) {
    SceneStackView* stack = State().stack.get();
    if (stack == nullptr) return;
    const int count = stack->SceneCount();
    // With three scenes and number 1, index 0 is shown and 1 and 2 are hidden; a number of 0 or
    // less hides them all.
    for (int i = 0; i < count; ++i) stack->UpdateVisable(i, i < number);
}

void SystemInfoHelper::RevertBackground() {
    SceneStackView* stack = State().stack.get();
    if (stack == nullptr) return;
    const int count = stack->SceneCount();
    for (int i = 0; i < count; ++i) {
        stack->UpdateVisable(i, true);
        stack->RefreshTexts(i);
    }
}

void SystemInfoHelper::SetDefaultStack(std::shared_ptr<SceneStackView> stack) {
    State().stack = std::move(stack);
}

void SystemInfoHelper::ResetForTests() {
    State() = SystemInfoState{};
}
