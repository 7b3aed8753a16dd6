#pragma once
// Time: the engine clock as game code reads it. The App advances it once per
// frame (engine/core/frame_clock.h holds the state); nothing here reads the
// wall clock, so a test that steps frames with chosen deltas controls time.
//
//   DeltaTime           this frame's delta, capped at MaximumDeltaTime, times TimeScale
//   UnscaledDeltaTime   this frame's delta, capped, not scaled
//   TimeSinceStart      sum of DeltaTime (stops while TimeScale is 0)
//   UnscaledTime        sum of UnscaledDeltaTime
//   TimeSinceLevelLoad  sum of DeltaTime since World::LoadScene
//   RealtimeSinceStartup real seconds, neither capped nor scaled (keeps
//                       counting across long stalls and the background)
//
// Main thread only.

#include <algorithm>
#include <cstdint>

#include "engine/core/frame_clock.h"

namespace engine {

class Time {
public:
    static float DeltaTime() { return Clock().delta; }
    static float UnscaledDeltaTime() { return Clock().unscaled_delta; }
    static float TimeSinceStart() { return static_cast<float>(Clock().time); }
    static float UnscaledTime() { return static_cast<float>(Clock().unscaled_time); }
    static float TimeSinceLevelLoad() { return static_cast<float>(Clock().level_time); }
    static float RealtimeSinceStartup() { return static_cast<float>(Clock().realtime); }
    static std::int64_t FrameCount() { return Clock().frame_count; }

    static float TimeScale() { return Clock().time_scale; }
    // Negative or non-finite scales are refused (kept as they were).
    static void SetTimeScale(float scale) {
        if (scale >= 0 && scale < 1e6f) Clock().time_scale = scale;
    }
    static float MaximumDeltaTime() { return Clock().maximum_delta; }
    static void SetMaximumDeltaTime(float seconds) {
        if (seconds > 0 && seconds < 1e6f) Clock().maximum_delta = seconds;
    }
    // Frames per second the windowed loop paces itself to; values below 1
    // fall back to 60.
    static int TargetFrameRate() { return Clock().target_frame_rate; }
    // Asks the windowed loop, which sleeps while nothing is due, for a frame
    // within `seconds` of real time (a timer whose shown value changes then).
    // Holds for the current frame only: ask again each frame.
    static void WakeWithin(double seconds) {
        if (!(seconds >= 0)) seconds = 0;
        Clock().wake_realtime = std::min(Clock().wake_realtime, Clock().realtime + seconds);
    }
    static void SetTargetFrameRate(int fps) { Clock().target_frame_rate = fps >= 1 ? fps : 60; }

private:
    static FrameClock& Clock() { return FrameClock::Get(); }
};

}  // namespace engine
