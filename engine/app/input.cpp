/*
 * Keeps the pointer and key state in one static InputState with two sides: the Inject calls fill
 * the pending side, and BeginFrame moves it to the current side, which the event and key getters
 * read for one frame. Position and pressed skip that step and change as soon as an event is
 * injected.
 */
#include "engine/app/input.h"

namespace engine {
namespace {

struct InputState {
    std::vector<PointerEvent> pending;
    std::vector<PointerEvent> current;
    bool back_pending = false;
    bool back_current = false;
    bool rotate_pending = false;
    bool rotate_current = false;
    Vec2 position;
    bool pressed = false;
};

InputState& State() {
    static InputState state;
    return state;
}

}  // namespace

std::span<const PointerEvent> Input::PointerEvents() {
    return State().current;
}
bool Input::BackKeyDown() {
    return State().back_current;
}
bool Input::RotateKeyDown() {
    return State().rotate_current;
}
Vec2 Input::PointerPosition() {
    return State().position;
}
bool Input::PointerPressed() {
    return State().pressed;
}

void Input::InjectPointer(PointerEvent::Kind kind, Vec2 screen_position, int pointer_id) {
    InputState& s = State();
    s.pending.push_back({kind, screen_position, pointer_id});
    s.position = screen_position;
    if (kind == PointerEvent::Kind::Down) s.pressed = true;
    if (kind == PointerEvent::Kind::Up) s.pressed = false;
}

void Input::InjectBackKey() {
    State().back_pending = true;
}

void Input::InjectRotateKey() {
    State().rotate_pending = true;
}

void Input::InjectHover(Vec2 screen_position) {
    if (!State().pressed) State().position = screen_position;
}

void Input::BeginFrame() {
    InputState& s = State();
    // Clearing before the swap hands pending an empty list; without it, last frame's events would
    // come back one frame later.
    s.current.clear();
    s.current.swap(s.pending);
    s.back_current = s.back_pending;
    s.back_pending = false;
    s.rotate_current = s.rotate_pending;
    s.rotate_pending = false;
}

void Input::Reset() {
    State() = InputState{};
}

}  // namespace engine
