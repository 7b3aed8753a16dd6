#pragma once
// Input: this frame's pointer events and back key, gathered in the Input
// phase from SDL (or injected by tests).
//
// Mouse and touch are folded into one pointer: a left-button press or the
// first finger is Down, dragging is Move (only while pressed: a hovering
// mouse moves PointerPosition() but sends no events), release is Up. Other
// fingers and buttons are ignored while the pointer is down. Positions are
// screen pixels with Y up (origin bottom-left), the canvas convention.
// Escape and the Android back key (AC_BACK) become BackKeyDown(); F8, the
// desktop's stand-in for turning the phone, becomes RotateKeyDown().
//
// Main thread only.

#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    Vec2 screen_position;  // pixels, Y up
    int pointer_id = 0;    // always 0: one pointer at a time
};

class Input {
public:
    // Events of the current frame, oldest first.
    static std::span<const PointerEvent> PointerEvents();
    static bool BackKeyDown();
    static bool RotateKeyDown();
    static Vec2 PointerPosition();
    static bool PointerPressed();

    // Queued for the next Input phase (or the current frame's, when called
    // before it). Tests use these; the App uses them for SDL events too.
    static void InjectPointer(PointerEvent::Kind kind, Vec2 screen_position, int pointer_id = 0);
    static void InjectBackKey();
    static void InjectRotateKey();
    // Moves PointerPosition() without an event (a hovering mouse).
    static void InjectHover(Vec2 screen_position);

    // Called by the App at the start of the Input phase: the queued events
    // become this frame's.
    static void BeginFrame();
    // Drops everything (tests call it between cases).
    static void Reset();
};

}  // namespace engine
