/*
 * Turns pointer events into clicks, held repeats and press animations. On the repeat button a
 * press starts a routine, which a release, an exit or a new press cancels. The routine and the
 * plain click both end in Step, which animates the button and raises onClick.
 */
#include "framework/ui/ui_pointer_handler.h"

#include "engine/core/object.h"
#include "framework/extensions/transform_extension.h"

namespace Halcyra::UI::UIs {

namespace TransformExtension = Extensions::TransformExtension;

void UIRepeatButton::SetRepeatButton(bool repeat) {
    if (!repeat) Cancel();
    Repeat = repeat;
}

void UIRepeatButton::OnPointerDown(engine::PointerEventData&) {
    // Without this, a second press would overwrite the only handle to a routine that is still
    // running.
    Cancel();
    if (Repeat) repeating_ = StartRoutine(RepeatRoutine(GetHandle<UIRepeatButton>(), interval));
}

void UIRepeatButton::OnPointerUp(engine::PointerEventData&) {
    Cancel();
}
void UIRepeatButton::OnPointerExit(engine::PointerEventData&) {
    Cancel();
}
void UIRepeatButton::OnPointerClick(engine::PointerEventData&) {
    Step();
}

engine::Routine UIRepeatButton::RepeatRoutine(engine::Handle<UIRepeatButton> self, float interval) {
    // A wait always lasts at least until the next frame, so even a zero
    // interval from a broken template fires once per frame, never in a loop.
    while (true) {
        // Waiting first means that a press shorter than the interval causes no repeat, leaving
        // just the click.
        co_await engine::WaitForSeconds(interval);
        UIRepeatButton* button = self.Get();
        if (!button) co_return;
        button->Step();
    }
}

void UIRepeatButton::Step() {
    // A hidden button neither animates nor fires.
    if (!GetObject()->ActiveInHierarchy()) return;
    TransformExtension::DOBreathe(GetObject());
    onClick.Invoke();
}

void UIRepeatButton::Cancel() {
    if (repeating_) StopRoutine(repeating_);
    repeating_ = {};
}

void UISelectable::Awake() {
    button = engine::Handle<engine::Button>(GetObject()->GetComponent<engine::Button>());
}

void UISelectable::OnPointerDown(engine::PointerEventData&) {
    // Only a button that is present and not interactable blocks the animation; an object without
    // one still gets it.
    if (engine::Button* b = button.Get(); b && !b->Interactable()) return;
    if (BreatheY) {
        TransformExtension::DOBreatheY(GetObject());
    } else {
        TransformExtension::DOBreathe(GetObject());
    }
}

}  // namespace Halcyra::UI::UIs
