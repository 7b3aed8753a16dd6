/*
 * Computes the time from a single captured start instead of asking the device again. The first
 * call to Now or AdjustServerTime captures local time and the engine's real seconds together;
 * later reads add the seconds passed since then and the offset.
 */
#include "framework/core/my_system_helper.h"

#include <utility>

#include "engine/app/time.h"

namespace Halcyra::Helpers {
namespace {

struct ClockState {
    bool captured = false;
    engine::DateTime now;      // local time at capture
    engine::DateTime utc_now;  // kept for reports; the clock never reads it
    float realtime_since_startup = 0;
    float offset = 0;
    std::function<engine::DateTime()> device_clock;
};

ClockState& State() {
    static ClockState state;
    return state;
}

ClockState& Captured() {
    ClockState& state = State();
    if (!state.captured) {
        state.captured = true;
        state.now = state.device_clock ? state.device_clock() : engine::DateTime::Now();
        state.utc_now = engine::DateTime::UtcNow();
        state.realtime_since_startup = engine::Time::RealtimeSinceStartup();
    }
    return state;
}

}  // namespace

engine::DateTime MySystemHelper::Now() {
    const ClockState& state = Captured();
    // Captured at real second 3.5 and read at 63.5 with an offset of 3600, this gives 3660 seconds
    // to add.
    const float seconds =
        (engine::Time::RealtimeSinceStartup() - state.realtime_since_startup) + state.offset;
    return state.now.AddSeconds(static_cast<double>(seconds));
}

void MySystemHelper::AdjustServerTime(engine::TimeSpan time_span) {
    // Shifts add up: spans of 60 and -20 seconds leave an offset of 40.
    Captured().offset += static_cast<float>(time_span.TotalSeconds());
}

float MySystemHelper::Offset() {
    return State().offset;
}

void MySystemHelper::SetDeviceClockForTests(std::function<engine::DateTime()> device_clock) {
    ClockState& state = State();
    state = ClockState{};
    state.device_clock = std::move(device_clock);
}

}  // namespace Halcyra::Helpers
