/*
 * Maintains the input locks: timers that Tick runs down and a list of named holds. Both kinds must
 * be clear before Available allows input.
 */
#include "cardtable/board/disable_system.h"

#include <algorithm>

#include "engine/app/time.h"

void DisableSystem::Disable(std::string_view guid) {
    // A name is listed once however often it is taken, so a single Release frees it.
    if (std::find(disable_hand_guids.begin(), disable_hand_guids.end(), guid) ==
        disable_hand_guids.end()) {
        disable_hand_guids.emplace_back(guid);
    }
}

void DisableSystem::Release(std::string_view guid) {
    std::erase_if(disable_hand_guids, [&](const std::string& held) { return held == guid; });
}

void DisableSystem::Disable(float duration) {
    // Asking for 0.25 s while 0.6 s remain leaves 0.6 s.
    disable_hand_duration = std::max(disable_hand_duration, duration);
}

void DisableSystem::DisableDrag(float duration) {
    disable_drag_duration = std::max(disable_drag_duration, duration);
}

void DisableSystem::DisableUndo(float duration) {
    disable_undo_duration = std::max(disable_undo_duration, duration);
}

void DisableSystem::Tick(float delta) {
    // A negative delta would lengthen the locks.
    if (delta <= 0) return;
    disable_drag_duration = std::max(0.0f, disable_drag_duration - delta);
    disable_undo_duration = std::max(0.0f, disable_undo_duration - delta);
    disable_hand_duration = std::max(0.0f, disable_hand_duration - delta);
}

void DisableSystem::Update() {
    Tick(engine::Time::DeltaTime());
}
