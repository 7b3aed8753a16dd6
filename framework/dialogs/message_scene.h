#pragma once
// MessageScene: the generic message box. Callers open one of the message
// templates on a stack, fill it with StartMessage or StartMessageIntCall and
// close it themselves when it answers: the box never closes itself, and a
// button may answer again while the box stays open (the update prompt's
// confirm opens the store and leaves the box up).
//
// Controls, by path from the scene root, each optional (a missing one is
// skipped: its text is not shown, its button not bound):
//   main_canvas/root/title_background/title_label   title
//   main_canvas/root/message_label                  message
//   main_canvas/root/sure_button (+ /label)         confirm: answers 2 / true
//   main_canvas/root/close_button (+ /label)        cancel: answers 1 / false
//   main_canvas/root/title_background/close_button  title close: answers 0 / false
//
// Back key: the box always answers it. It presses the button that carries
// the template's EscapeButtonControler when that button is usable, else the
// first usable of cancel, title close and confirm, so a template lacking
// cancel and title close still answers and no caller is left waiting.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/core/handle.h"
#include "engine/ui/widgets.h"
#include "framework/scenes/base_scene.h"

class MessageScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr int kSure = 2;
    static constexpr int kClose = 1;
    static constexpr int kTitleClose = 0;

    static constexpr const char* kTitleLabel = "main_canvas/root/title_background/title_label";
    static constexpr const char* kMessageLabel = "main_canvas/root/message_label";
    static constexpr const char* kSureButton = "main_canvas/root/sure_button";
    static constexpr const char* kCloseButton = "main_canvas/root/close_button";
    static constexpr const char* kTitleCloseButton =
        "main_canvas/root/title_background/close_button";

    // Fills the texts and binds confirm (2), cancel (1) and the title's close
    // button (0). `action` may be null. A second call rebinds.
    void StartMessageIntCall(const std::string& title_content, const std::string& message_content,
                             const std::string& sure_button_content,
                             const std::string& close_button_content,
                             std::function<void(int)> action);
    // The same, answering true for confirm and false for cancel and title close.
    void StartMessage(const std::string& title_content, const std::string& message_content,
                      const std::string& sure_button_content,
                      const std::string& close_button_content, std::function<void(bool)> action);
    // The same with an empty cancel label.
    void StartMessage(const std::string& title_content, const std::string& message_content,
                      const std::string& sure_button_content, std::function<void(bool)> action);

    // What the back key presses now (null when the box has no usable button).
    engine::Button* BackButton() const;

private:
    struct Binding {
        engine::Handle<engine::Button> button;
        engine::ListenerToken token = 0;
    };
    void Bind(const char* path, int answer, const std::function<void(int)>& action);
    void Unbind();
    engine::Button* ButtonAt(const char* path) const;

    std::vector<Binding> bindings_;
};
