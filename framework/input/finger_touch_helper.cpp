#include "framework/input/finger_touch_helper.h"

#include "engine/app/input.h"

bool FingerTouchHelper::Contains(int fingerId, Touch& touch) {
    for (const engine::PointerEvent& e : engine::Input::PointerEvents()) {
        if (e.pointer_id != fingerId) continue;
        touch.finger_id = e.pointer_id;
        touch.position = e.screen_position;
        touch.phase = e.kind == engine::PointerEvent::Kind::Down ? Touch::Phase::Began
                      : e.kind == engine::PointerEvent::Kind::Up ? Touch::Phase::Ended
                                                                 : Touch::Phase::Moved;
        return true;
    }
    // The single engine pointer is always id 0; a held pointer that did not
    // move this frame is still a touch.
    if (fingerId == 0 && engine::Input::PointerPressed()) {
        touch = {0, engine::Input::PointerPosition(), Touch::Phase::Stationary};
        return true;
    }
    touch = Touch{};
    return false;
}
