/*
 * Switches labels between a normal and a gray look, and runs countdowns on the tween system. The
 * gray labels save the text's own look once, and SetGray then chooses between the saved and the
 * gray values. A countdown is an endless sequence with a one-second interval under the component's
 * instance id, so killing that id stops it. Each tick refreshes the text, then checks the end
 * time, then runs the update action.
 */
#include "framework/ui/ui_labels.h"

#include "engine/base/format.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "framework/core/my_system_helper.h"
#include "framework/localization/time_span_extensions.h"

namespace Halcyra::UI::UIs {

namespace {

void SetEffects(const std::vector<engine::Handle<engine::Object>>& objects, bool on) {
    for (const auto& handle : objects) {
        // Objects that are gone, or that carry no Text, are passed over.
        if (engine::Object* o = handle.Get()) {
            if (auto* text = o->GetComponent<engine::Text>()) {
                text->SetShadowEnabled(on);
                text->SetOutlineEnabled(on);
            }
        }
    }
}

}  // namespace

void UIGrayLabel::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    auto* text = GetObject()->GetComponent<engine::Text>();
    Label = engine::Handle<engine::Text>(text);
    // Must be read before the first SetColor; a colour saved after graying would become the
    // "normal" one.
    if (text) FontColor = text->color;
    SetEffects(GrayShadows, false);
    SetEffects(NormalShadows, true);
}

void UIGrayLabel::SetGray(bool gray) {
    Initialize();
    if (engine::Text* text = Label.Get()) text->SetColor(gray ? gray_color : FontColor);
    SetEffects(GrayShadows, gray);
    SetEffects(NormalShadows, !gray);
}

void UILabel::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    auto* text = GetObject()->GetComponent<engine::Text>();
    Label = engine::Handle<engine::Text>(text);
    if (text) {
        font_default_color = text->color;
        // Saved so that a label with an outline but no shadow comes back from gray with the
        // outline on and the shadow still off.
        had_outline_ = text->outline_enabled;
        had_shadow_ = text->shadow_enabled;
    }
}

void UILabel::SetGray(bool gray) {
    Initialize();
    engine::Text* text = Label.Get();
    if (!text) return;
    text->SetColor(gray ? gray_color : font_default_color);
    // Only the effects the label has are switched back on.
    text->SetOutlineEnabled(!gray && had_outline_);
    text->SetShadowEnabled(!gray && had_shadow_);
}

void UIRemainEmpty::StartRemain(engine::DateTime endTime, std::function<void()> overAction,
                                std::function<void()> updateAction) {
    end_time_ = endTime;
    over_action_ = std::move(overAction);
    update_action_ = std::move(updateAction);
    // Sequences of this component share one id, so the old one goes first; otherwise both would
    // tick.
    StopRemain();
    engine::Handle<UIRemainEmpty> self = GetHandle<UIRemainEmpty>();
    engine::Sequence::Create()
        .AppendInterval(1)
        .AppendCallback([self] {
            if (UIRemainEmpty* remain = self.Get()) remain->Tick();
        })
        .SetLoops(-1)
        .SetId(InstanceId())
        .SetTarget(self);
}

void UIRemainEmpty::StopRemain() {
    engine::TweenManager::Kill(InstanceId());
}

void UIRemainEmpty::Tick() {
    Refresh();
    // Strictly below zero: a tick with 0.4 s left does not end the countdown, the next one at
    // about -0.6 s does.
    if (end_time_ - Helpers::MySystemHelper::Now() < engine::TimeSpan::Zero()) {
        // Stopping comes before the end action, because a countdown started by that action has the
        // same id and would be killed too.
        StopRemain();
        // Copied first: the action may start a new countdown on this label.
        auto over = over_action_;
        if (over) over();
    }
    // Read after the end action, so if that action started a new countdown, its update action is
    // the one run here.
    auto update = update_action_;
    if (update) update();
}

void UIRemainLabel::SetString(std::string format_string, engine::DateTime endTime,
                              std::function<void()> overAction,
                              std::function<void()> updateAction) {
    format_ = std::move(format_string);
    end_time_ = endTime;
    // Shows the time at once, since the first tick is a second away. Refresh reads the format and
    // end time, so both are set before it.
    Refresh();
    StartRemain(endTime, std::move(overAction), std::move(updateAction));
}

void UIRemainLabel::SetString(const std::string& content) {
    if (auto* text = GetObject()->GetComponent<engine::Text>()) text->SetText(content);
    StopRemain();
}

void UIRemainLabel::Refresh() {
    auto* text = GetObject()->GetComponent<engine::Text>();
    if (!text) return;
    text->SetText(engine::Format(format_, Extensions::TimeSpanExrensions::ToShortString(
                                              end_time_ - Helpers::MySystemHelper::Now())));
}

}  // namespace Halcyra::UI::UIs
