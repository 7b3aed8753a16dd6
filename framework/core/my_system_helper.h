#pragma once
// MySystemHelper::Now: the game clock behind every countdown, day key and
// daily rule.
//
// The device's local time is read once, on first use; after that the clock
// advances by the engine's real seconds since start-up (which keep counting in
// the background), plus a debug offset. So changing the device clock while
// the game runs has no effect on "now", and neither do frame-time caps or
// the time scale. The elapsed seconds are computed in single precision, as
// the saved day keys were made with.
//
// Main thread only.

#include <functional>

#include "engine/base/datetime.h"

namespace Halcyra::Helpers {

class MySystemHelper {
public:
    static engine::DateTime Now();
    // Shifts the clock by the span's seconds (negative spans move it back).
    static void AdjustServerTime(engine::TimeSpan time_span);
    // The debug offset in seconds.
    static float Offset();

    // Where the start time comes from (null: the device clock). Forgets the
    // captured start so the next Now() captures again, and clears the offset.
    static void SetDeviceClockForTests(std::function<engine::DateTime()> device_clock);
};

}  // namespace Halcyra::Helpers
