/*
 * Advances the one shared clock by a frame, keeping raw real time apart from the capped and scaled
 * times.
 */
#include "engine/core/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void FrameClock::BeginFrame(double real_delta) {
    if (!std::isfinite(real_delta) || real_delta < 0) real_delta = 0;
    ++frame_count;
    realtime += real_delta;
    wake_realtime = std::numeric_limits<double>::infinity();
    // With the default cap, a 2 s stall adds 2 to realtime but only about 0.333 to unscaled_time.
    const float capped = static_cast<float>(
        std::min(real_delta, static_cast<double>(std::max(maximum_delta, 0.0f))));
    unscaled_delta = capped;
    delta = capped * time_scale;
    unscaled_time += unscaled_delta;
    time += delta;
    level_time += delta;
}

FrameClock& FrameClock::Get() {
    static FrameClock clock;
    return clock;
}

}  // namespace engine
