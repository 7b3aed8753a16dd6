/*
 * Fills a message template and turns its button presses into calls of one answer callback. Both
 * StartMessage overloads end in StartMessageIntCall, which writes the labels, replaces the earlier
 * listeners and installs the back-key handler. Bind records a handle and a token for each listener
 * it adds, and Unbind works through those records to take the listeners off again. The back key
 * has no answer path of its own: it invokes the click event of the button that BackButton picks at
 * that moment.
 */
#include "framework/dialogs/message_scene.h"

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "framework/scenes/escape_button_controler.h"

namespace {

void SetLabel(engine::Object* root, const std::string& path, const std::string& content) {
    engine::Object* object = root ? root->Find(path) : nullptr;
    if (!object) return;
    if (auto* text = object->GetComponent<engine::Text>()) text->SetText(content);
}

bool Usable(const engine::Button* button) {
    // The button's own flag, as the back key's usual binding reads it: a
    // hidden button never answers.
    return button && button->GetObject()->ActiveSelf() && button->Interactable();
}

}  // namespace

void MessageScene::StartMessageIntCall(const std::string& title_content,
                                       const std::string& message_content,
                                       const std::string& sure_button_content,
                                       const std::string& close_button_content,
                                       std::function<void(int)> action) {
    engine::Object* root = GetObject();
    SetLabel(root, kTitleLabel, title_content);
    SetLabel(root, kMessageLabel, message_content);
    SetLabel(root, std::string(kSureButton) + "/label", sure_button_content);
    SetLabel(root, std::string(kCloseButton) + "/label", close_button_content);

    // The old listeners must go first: otherwise a second call would leave both callbacks attached
    // and one press would answer twice.
    Unbind();
    Bind(kSureButton, kSure, action);
    Bind(kCloseButton, kClose, action);
    Bind(kTitleCloseButton, kTitleClose, action);

    // The handler keeps a handle and looks the button up at press time, so a button hidden or
    // disabled since the box was filled is passed over.
    engine::Handle<MessageScene> self = GetHandle<MessageScene>();
    OnEscClick = [self] {
        MessageScene* scene = self.Get();
        if (engine::Button* button = scene ? scene->BackButton() : nullptr) {
            button->on_click.Invoke();
        }
    };
}

void MessageScene::StartMessage(const std::string& title_content,
                                const std::string& message_content,
                                const std::string& sure_button_content,
                                const std::string& close_button_content,
                                std::function<void(bool)> action) {
    StartMessageIntCall(title_content, message_content, sure_button_content, close_button_content,
                        [action = std::move(action)](int answer) {
                            // Only 2 becomes true; 1 and 0 both become false, so a caller that
                            // must tell cancel from title close needs StartMessageIntCall.
                            if (action) action(answer == kSure);
                        });
}

void MessageScene::StartMessage(const std::string& title_content,
                                const std::string& message_content,
                                const std::string& sure_button_content,
                                std::function<void(bool)> action) {
    // The cancel button is still bound when the template has one, and answers false under its
    // empty label.
    StartMessage(title_content, message_content, sure_button_content, "", std::move(action));
}

engine::Button* MessageScene::BackButton() const {
    engine::Object* root = GetObject();
    if (!root) return nullptr;
    // The search takes in inactive objects as well, so each hit still has to pass Usable.
    for (auto* controler :
         root->GetComponentsInChildren<Halcyra::Helpers::EscapeButtonControler>(true)) {
        auto* button = controler->GetObject()->GetComponent<engine::Button>();
        if (Usable(button)) return button;
    }
    for (const char* path : {kCloseButton, kTitleCloseButton, kSureButton}) {
        engine::Button* button = ButtonAt(path);
        if (Usable(button)) return button;
    }
    return nullptr;
}

void MessageScene::Bind(const char* path, int answer, const std::function<void(int)>& action) {
    engine::Button* button = ButtonAt(path);
    if (!button) return;
    const engine::ListenerToken token = button->on_click.AddListener([action, answer] {
        if (action) action(answer);
    });
    bindings_.push_back({button->GetHandle<engine::Button>(), token});
}

void MessageScene::Unbind() {
    for (const Binding& binding : bindings_) {
        // A button destroyed since it was bound gives null here, and there is nothing left to
        // detach from.
        if (engine::Button* button = binding.button.Get()) {
            button->on_click.RemoveListener(binding.token);
        }
    }
    bindings_.clear();
}

engine::Button* MessageScene::ButtonAt(const char* path) const {
    engine::Object* object = GetObject() ? GetObject()->Find(path) : nullptr;
    return object ? object->GetComponent<engine::Button>() : nullptr;
}
