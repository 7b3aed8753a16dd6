#pragma once
// Pointer and window watchers a screen template may carry. Nothing in the
// game attaches them by code.
//
//   MouseDownHelper / MouseUpHelper  a one-shot event on the next press /
//                                    release anywhere: listeners are dropped
//                                    after they fire
//   WindowSizeHelper                 onChanged when the screen size changes
#include <functional>

#include "engine/base/event.h"
#include "engine/core/math.h"
#include "framework/core/delay_behaviour.h"
#include "framework/core/singleton_behaviour.h"

namespace Halcyra::Helpers {

class MouseDownHelper : public DelayBehaviour {
public:
    engine::Event<> onMouseDownClick;
    void StartMouseDownClick(std::function<void()> action);
    // Raises the event now; the listeners stay.
    void StartMouseDownClickByProject() { onMouseDownClick.Invoke(); }

protected:
    void Update() override;
};

class MouseUpHelper : public DelayBehaviour {
public:
    engine::Event<> onMouseUpClick;
    void StartMouseUpClick(std::function<void()> action);
    void StartMouseUpClickByProject() { onMouseUpClick.Invoke(); }

protected:
    void Update() override;
};

class WindowSizeHelper : public SingletonBehaviour<WindowSizeHelper> {
public:
    engine::Event<> onChanged;
    engine::Vec2 ScreenSize;  // pixels, as last seen

protected:
    void Awake() override;
    void Update() override;
};

// Registers the input components by name for templates.
void RegisterInputComponents();

}  // namespace Halcyra::Helpers
