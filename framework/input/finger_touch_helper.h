#pragma once
// FingerTouchHelper: the touch of a given finger in this frame, so a drag can
// follow the finger that started it.
#include "engine/core/math.h"

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    int finger_id = -1;
    engine::Vec2 position;  // screen pixels, y up
    Phase phase = Phase::Stationary;
};

class FingerTouchHelper {
public:
    // The first current touch with that finger id (this frame's pointer
    // events in order, then the held pointer when it sent none); false with
    // an empty touch when there is none.
    static bool Contains(int fingerId, Touch& touch);
};
