#include "framework/input/hand_system_helper.h"

#include <algorithm>

#include "engine/ui/event_system.h"

namespace Halcyra::Helpers {

void HandSystemHelper::AppendBusy(const std::string& key) {
    if (std::find(disable_busys_.begin(), disable_busys_.end(), key) != disable_busys_.end()) {
        return;
    }
    disable_busys_.push_back(key);
    UpdateSystem();
}

void HandSystemHelper::RemoveBusy(const std::string& key) {
    std::erase(disable_busys_, key);
    UpdateSystem();
}

void HandSystemHelper::ClearBusy() {
    disable_busys_.clear();
    UpdateSystem();
}

void HandSystemHelper::UpdateSystem() {
    // The event system is looked up at each update rather than kept from
    // wake-up: the UI runtime that owns it may be replaced (tests, restarts),
    // and a kept pointer would dangle.
    if (engine::EventSystem* events = engine::EventSystem::Current()) {
        events->enabled = disable_busys_.empty();
    }
}

}  // namespace Halcyra::Helpers
