/*
 * Creates a toast from a template, fills in its text and runs one sequence that opens it, waits
 * and then closes it. The tap listener and that sequence share one ToastState, and both end in
 * CloseToast, which folds the toast and destroys its object. Left alone, a toast lasts about 2 s:
 * 0.2 opening, 1.5 waiting and 0.3 folding.
 */
#include "framework/ui/toast.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "framework/extensions/tween_shortcuts.h"
#include "framework/ui/template_instancer.h"
#include "framework/ui/ui_effect_helper.h"

namespace Halcyra::Extensions::StringExtensions {

namespace {

using TweenShortcuts::Axis;
using TweenShortcuts::ScaleAxisTo;

// Shared by the tap listener and the timer callback. The objects are held by handle, so the state
// does not keep them alive and can tell when the root is already gone.
struct ToastState {
    engine::Handle<engine::Object> root;
    engine::Handle<engine::Object> background;
    engine::Handle<engine::Object> label;
    engine::Tween timer;
    bool closing = false;
};

void CloseToast(const std::shared_ptr<ToastState>& state) {
    // The tap and the timer both lead here; only the first one closes, so the
    // fold-away and the destroy never run twice.
    if (state->closing) return;
    state->closing = true;
    // The opening is part of this same sequence, so a tap in the first 0.2 s also stops the scale
    // from growing against the fold.
    state->timer.Kill();
    engine::Object* root = state->root.Get();
    if (!root) return;
    if (auto* button = root->GetComponent<engine::Button>()) button->on_click.RemoveAllListeners();
    engine::Handle<engine::Object> root_handle = state->root;
    // The background folds from 0 to 0.2 s and the label from 0.1 to 0.3 s, so the destroy comes
    // at 0.3 s, once both are flat.
    engine::Sequence::Create()
        .Append(
            ScaleAxisTo(state->background.Get(), Axis::Y, 0, 0.2f).SetEase(engine::Ease::Linear))
        .Insert(0.1f,
                ScaleAxisTo(state->label.Get(), Axis::Y, 0, 0.2f).SetEase(engine::Ease::Linear))
        .OnComplete([root_handle] { engine::Object::Destroy(root_handle.Get()); })
        .SetTarget(root_handle);
}

}  // namespace

engine::Object* showAsToast(const std::string& message_label, engine::Object* parent_transform,
                            std::string_view string_prefab) {
    if (!parent_transform) {
        parent_transform = UI::UIEffectHelper::Get(UI::UIEffectHelper::kTopOverlay)->GetObject();
    }
    engine::Object* root = UI::TemplateInstancer::Instantiate(string_prefab, parent_transform);
    if (!root) {
        engine::Log::Error("Toast: template \"" + std::string(string_prefab) +
                           "\" is missing; message not shown: " + message_label);
        return nullptr;
    }
    auto state = std::make_shared<ToastState>();
    state->root = root->GetHandle();
    engine::Object* background = root->Find("background");
    engine::Object* label = root->Find("label");
    state->background = background ? background->GetHandle() : engine::Handle<engine::Object>();
    state->label = label ? label->GetHandle() : engine::Handle<engine::Object>();
    if (label) {
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(message_label);
    }
    // Without a Button on the root the toast still closes, by the timer alone.
    if (auto* button = root->GetComponent<engine::Button>()) {
        button->on_click.AddListener([state] { CloseToast(state); });
    }
    // Flattened before the sequence starts so that the opening grows from nothing; the x scale
    // keeps the template's value.
    if (background) background->Rect().SetScaleXY(background->Rect().local_scale.x, 0);
    state->timer =
        engine::Sequence::Create()
            .Append(ScaleAxisTo(background, Axis::Y, 1, 0.2f).SetEase(engine::Ease::Linear))
            .AppendInterval(1.5f)
            .AppendCallback([state] { CloseToast(state); })
            .SetTarget(state->root);
    return root;
}

}  // namespace Halcyra::Extensions::StringExtensions
