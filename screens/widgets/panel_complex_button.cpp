/*
 * StartPanelComplexButton hangs a listener on each entry's button and shows the start entry; a
 * later click runs the look delegate and then the index action. Without delegates both paths end
 * in ApplyDefaultLook, which sets the state of all entries and moves the highlight. The entries
 * must be in complexs before the start call, since buttons are wired only then.
 */
#include "screens/widgets/panel_complex_button.h"

#include "engine/base/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

void PanelComplexButton::ApplyDefaultLook(const ComplexButtonData& chosen, float duration) {
    for (ComplexButtonData& entry : complexs) {
        // The chosen entry is recognised by address, so callers must pass a reference into
        // complexs; a copy would match no entry and hide every panel.
        const bool is_chosen = &entry == &chosen;
        if (auto* complex = entry.complex.Get()) complex->SetState(!is_chosen);
        if (engine::Object* panel = entry.banding_panel.Get()) panel->SetActive(is_chosen);
    }
    engine::Object* highlight = rectTransform.Get();
    engine::Object* place = chosen.rectTransform.Get();
    if (!highlight || !place) return;
    const engine::Vec2 goal = place->Rect().anchored_position;
    engine::Handle<engine::Object> target = highlight->GetHandle();
    // A quick second choice must not race the first slide.
    engine::TweenManager::KillTarget(target);
    // The start entry arrives with duration 0 and is placed at once. The kill above comes first so
    // that an older slide cannot move the highlight away again.
    if (duration <= 0) {
        highlight->Rect().SetAnchoredPosition(goal);
        return;
    }
    engine::Tween::To<engine::Vec2>(
        [target] { return target.Get() ? target.Get()->Rect().anchored_position : engine::Vec2{}; },
        [target](const engine::Vec2& v) {
            if (engine::Object* o = target.Get()) o->Rect().SetAnchoredPosition(v);
        },
        goal, duration)
        .SetTarget(target);
}

void PanelComplexButton::StartPanelComplexButton(int default_index, std::function<void(int)> action,
                                                 ButtonDelegate init_delegate,
                                                 ButtonDelegate normal_delegate) {
    engine::Handle<PanelComplexButton> self = GetHandle<PanelComplexButton>();
    ButtonDelegate default_look = [self](ComplexButtonData& entry, int, float duration) {
        if (PanelComplexButton* panel = self.Get()) panel->ApplyDefaultLook(entry, duration);
    };
    if (!init_delegate) init_delegate = default_look;
    if (!normal_delegate) normal_delegate = default_look;
    if (complexs.empty()) {
        engine::Log::Warning("PanelComplexButton on \"" + GetObject()->Name() +
                             "\" has no entries");
        return;
    }
    for (int index = 0; index < static_cast<int>(complexs.size()); ++index) {
        engine::Button* button = complexs[static_cast<std::size_t>(index)].button.Get();
        if (!button) continue;
        // The listener keeps the index and looks the entry up at click time, because a reference
        // into the vector would dangle if the vector grew. Listeners are added and not removed
        // here, so a second start call would make a click act twice.
        button->on_click.AddListener([self, index, normal_delegate, action] {
            PanelComplexButton* panel = self.Get();
            if (!panel || index >= static_cast<int>(panel->complexs.size())) return;
            normal_delegate(panel->complexs[static_cast<std::size_t>(index)], index,
                            kSwitchDuration);
            if (action) action(index);
        });
    }
    const bool present = default_index >= 0 && default_index < static_cast<int>(complexs.size());
    ComplexButtonData& start = complexs[present ? static_cast<std::size_t>(default_index) : 0];
    init_delegate(start, default_index, 0);
}
