#pragma once
// The engine clock's state. The App advances it once per frame; everything
// that measures time in game logic (engine::Time in engine/app/time.h, step
// routines, tweens) reads it from here, never from the wall clock, so tests
// that step frames with chosen deltas see exactly the time they asked for.
//
// Main thread only.

#include <cstdint>
#include <limits>

namespace engine {

struct FrameClock {
    // Accumulated times in double so hours of play keep sub-millisecond
    // precision; the public Time facade hands out floats.
    double time = 0;           // scaled seconds since start-up
    double unscaled_time = 0;  // unscaled seconds since start-up (capped deltas)
    double level_time = 0;     // scaled seconds since the scene was last loaded
    double realtime = 0;       // real seconds since start-up (never capped, never scaled)
    float delta = 0;           // this frame's scaled delta
    float unscaled_delta = 0;  // this frame's unscaled delta
    float time_scale = 1;
    float maximum_delta = 1.0f / 3.0f;
    int target_frame_rate = 60;
    // The earliest real time (realtime) something asked for a frame by
    // (Time::WakeWithin); infinity when nothing did. The App clears it at
    // each frame's start.
    double wake_realtime = std::numeric_limits<double>::infinity();
    std::int64_t frame_count = 0;

    // Starts a new frame that lasted real_delta seconds. A negative or
    // non-finite delta (a clock that went backwards) counts as 0. The frame
    // delta is capped at maximum_delta so a long stall (a breakpoint, the app
    // coming back from the background) does not fling animations to their end.
    void BeginFrame(double real_delta);
    void ResetLevelTime() { level_time = 0; }
    // Back to the start-up state (tests call it between cases).
    void Reset() { *this = FrameClock{}; }

    static FrameClock& Get();
};

}  // namespace engine
