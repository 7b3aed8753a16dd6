/*
 * Ties the renderer, UI system and event system to the App's frame through callbacks. In the input
 * phase pointer events are translated and passed to the event system; in the render phase the UI
 * system draws if it has to, and the result feeds the App's present and busy state. The callbacks
 * capture this, so the destructor has to take them back before the members go away.
 */
#include "engine/ui/ui_runtime.h"

#include "engine/app/input.h"
#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

std::unique_ptr<UiRuntime> UiRuntime::Attach(App& app) {
    std::unique_ptr<Renderer> renderer =
        app.Window()
            ? Renderer::CreateForWindow(
                  app.Window(),
                  ParseWindowBackend(app.Options().renderer).value_or(WindowBackend::Auto))
            : Renderer::CreateSoftware(app.Options().logical_width, app.Options().logical_height);
    if (!renderer) {
        Log::Error("UiRuntime: no renderer; the UI will not be drawn");
        return nullptr;
    }
    return std::unique_ptr<UiRuntime>(new UiRuntime(app, std::move(renderer)));
}

// The initializers rely on the declaration order in the class: ui_ holds a plain pointer to the
// renderer and events_ is built on ui_, so renderer_ must come first and is destroyed last.
UiRuntime::UiRuntime(App& app, std::unique_ptr<Renderer> renderer)
    : app_(app), renderer_(std::move(renderer)), ui_(renderer_.get()), events_(ui_) {
    UiSystem::SetCurrent(&ui_);
    EventSystem::SetCurrent(&events_);
    input_hook_ = app_.AddPhaseHook(FramePhase::Input, [this] {
        std::vector<UiPointerInput> events;
        for (const PointerEvent& e : Input::PointerEvents()) {
            // Any kind other than Down or Up is passed on as Move.
            UiPointerInput::Kind kind = UiPointerInput::Kind::Move;
            if (e.kind == PointerEvent::Kind::Down) kind = UiPointerInput::Kind::Down;
            if (e.kind == PointerEvent::Kind::Up) kind = UiPointerInput::Kind::Up;
            events.push_back({kind, e.screen_position, e.pointer_id});
        }
        if (!events.empty()) events_.Process(app_.GetWorld(), events);
    });
    render_hook_ = app_.AddPhaseHook(FramePhase::Render, [this] {
        // The counter is compared because RenderFrame can build a frame and still return false
        // when nothing was drawn; the busy check needs to know about the build.
        const std::uint64_t before = ui_.FramesBuilt();
        const bool drew = ui_.RenderFrame(app_.GetWorld());
        built_last_frame_ = ui_.FramesBuilt() != before;
        if (drew && !first_frame_logged_) {
            first_frame_logged_ = true;  // start-up can be read from the log
            Log::Info("First frame drawn");
        }
        // Reports true only for a frame that was really drawn by a renderer that presents with
        // vsync; a skipped frame reports false.
        app_.NotePresent(drew && renderer_->PresentsWithVsync());
    });
    // A frame that changed something is likely followed by another (an
    // animation written in Update): frames keep coming until one is still.
    busy_check_ =
        app_.AddBusyCheck([this] { return built_last_frame_ || ui_.NeedsBuild(app_.GetWorld()); });
    app_.SetFrameSaver([this](const std::string& path) { return renderer_->SavePng(path); });
    exposed_ = app_.Exposed().AddListener([this] { renderer_->Invalidate(); });
}

UiRuntime::~UiRuntime() {
    app_.RemovePhaseHook(input_hook_);
    app_.RemovePhaseHook(render_hook_);
    app_.RemovePhaseHook(busy_check_);
    app_.Exposed().RemoveListener(exposed_);
    app_.SetFrameSaver(nullptr);
    // The current pointers are cleared only if they still point here, so a runtime attached later
    // keeps its own registration.
    if (UiSystem::Current() == &ui_) UiSystem::SetCurrent(nullptr);
    if (EventSystem::Current() == &events_) EventSystem::SetCurrent(nullptr);
}

}  // namespace engine
