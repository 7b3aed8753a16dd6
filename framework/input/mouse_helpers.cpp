/*
 * Polls the engine at each update for presses, releases and screen size changes and turns them
 * into events. The two pointer helpers clear their listeners after the event fires, so waiting for
 * another press or release takes a new registration; the size helper keeps its listeners and
 * compares with the size it stored last.
 */
#include "framework/input/mouse_helpers.h"

#include "engine/app/app.h"
#include "engine/app/input.h"
#include "engine/templates/component_registry.h"

namespace Halcyra::Helpers {

namespace {

bool PointerWent(engine::PointerEvent::Kind kind) {
    for (const engine::PointerEvent& e : engine::Input::PointerEvents()) {
        if (e.kind == kind) return true;
    }
    return false;
}

engine::Vec2 CurrentScreenSize() {
    engine::App* app = engine::App::Current();
    return app ? app->ScreenSize() : engine::Vec2{};
}

}  // namespace

void MouseDownHelper::StartMouseDownClick(std::function<void()> action) {
    onMouseDownClick.AddListener([action = std::move(action)] {
        if (action) action();
    });
}

void MouseDownHelper::Update() {
    if (!PointerWent(engine::PointerEvent::Kind::Down)) return;
    onMouseDownClick.Invoke();
    onMouseDownClick.RemoveAllListeners();
}

void MouseUpHelper::StartMouseUpClick(std::function<void()> action) {
    onMouseUpClick.AddListener([action = std::move(action)] {
        if (action) action();
    });
}

void MouseUpHelper::Update() {
    if (!PointerWent(engine::PointerEvent::Kind::Up)) return;
    onMouseUpClick.Invoke();
    onMouseUpClick.RemoveAllListeners();
}

void WindowSizeHelper::Awake() {
    // Storing the size on waking keeps the first Update from reporting the starting size as a
    // change.
    ScreenSize = CurrentScreenSize();
}

void WindowSizeHelper::Update() {
    const engine::Vec2 size = CurrentScreenSize();
    if (size == ScreenSize) return;
    // Stored before the event, so listeners that read ScreenSize see the new value.
    ScreenSize = size;
    onChanged.Invoke();
}

void RegisterInputComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    registry.Register<MouseDownHelper>("MouseDownHelper", {});
    registry.Register<MouseUpHelper>("MouseUpHelper", {});
    registry.Register<WindowSizeHelper>("WindowSizeHelper", {});
}

}  // namespace Halcyra::Helpers
