#pragma once
// UiRuntime: the UI's place in the App's frame.
//
// Attach creates the renderer (in the window, or a software surface of the
// logical size when headless), the UI system and the event system, and
// hooks them into the frame: pointer events on FramePhase::Input, drawing on
// FramePhase::Render, and the PNG frame saver behind --screenshot. Detaches
// itself when destroyed; keep it alive as long as the App runs.

#include <memory>

#include "engine/app/app.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

class UiRuntime {
public:
    // Null (logged) when no renderer can be created.
    static std::unique_ptr<UiRuntime> Attach(App& app);
    ~UiRuntime();

    Renderer& GetRenderer() { return *renderer_; }
    UiSystem& Ui() { return ui_; }
    EventSystem& Events() { return events_; }

private:
    UiRuntime(App& app, std::unique_ptr<Renderer> renderer);
    App& app_;
    std::unique_ptr<Renderer> renderer_;
    UiSystem ui_;
    EventSystem events_;
    ListenerToken input_hook_ = 0, render_hook_ = 0, busy_check_ = 0;
    bool built_last_frame_ = false;
    bool first_frame_logged_ = false;
    ListenerToken exposed_ = 0;
};

}  // namespace engine
