/*
 * Fades texts and whole object trees, counts a number on a label and runs countdown labels. The
 * fade overloads lead into two helpers: FadeTree walks the graphics and passes each text to
 * FadeText, which adds the outline and shadow that a plain graphic fade would miss. Both take the
 * start alpha as a pointer, where null means fading from the present values. UpdateRemainLabel
 * keeps its countdown as a routine on a host component of the label's object, so a later call can
 * find and stop it.
 */
#include "framework/extensions/ui_extensions.h"

#include <cmath>

#include "engine/routine/behaviour.h"
#include "framework/core/my_system_helper.h"
#include "framework/extensions/string_extension.h"
#include "framework/extensions/tween_shortcuts.h"

namespace Halcyra::Extensions::UIExtensions {

using engine::Handle;
using engine::Sequence;
using engine::Text;
using engine::Tween;

namespace {

enum class Effect { Outline, Shadow };

Tween EffectAlphaTo(Text* text, Effect effect, float end, float duration) {
    Handle<Text> handle = text->GetHandle<Text>();
    return Tween::To<float>(
               [handle, effect] {
                   Text* t = handle.Get();
                   if (!t) return 0.0f;
                   return effect == Effect::Outline ? t->outline_color.a : t->shadow_color.a;
               },
               [handle, effect](const float& v) {
                   if (Text* t = handle.Get()) {
                       // The setters take a whole colour, so the current one is copied and only
                       // its alpha changed, which keeps r, g and b as they are at this step.
                       engine::Color c =
                           effect == Effect::Outline ? t->outline_color : t->shadow_color;
                       c.a = v;
                       if (effect == Effect::Outline) {
                           t->SetOutlineColor(c);
                       } else {
                           t->SetShadowColor(c);
                       }
                   }
               },
               end, duration)
        .SetTarget(handle);
}

Sequence FadeText(Text* text, const float* start, float end, float duration) {
    Sequence sequence = Sequence::Create();
    if (!text) return sequence;
    // The start alpha is applied at once, while the sequence is built, so the text already has it
    // before the first tween step.
    if (start) text->SetColorAlpha(*start);
    sequence.Append(TweenShortcuts::AlphaTo(text, end, duration));
    if (text->outline_enabled) {
        if (start)
            text->SetOutlineColor(
                {text->outline_color.r, text->outline_color.g, text->outline_color.b, *start});
        sequence.Join(EffectAlphaTo(text, Effect::Outline, end, duration / 2));
    }
    if (text->shadow_enabled) {
        if (start)
            text->SetShadowColor(
                {text->shadow_color.r, text->shadow_color.g, text->shadow_color.b, *start});
        sequence.Join(EffectAlphaTo(text, Effect::Shadow, end, duration / 2));
    }
    return sequence.SetTarget(text->GetHandle<Text>());
}

Sequence FadeTree(engine::Object* transform, const float* start, float end, float duration) {
    Sequence sequence = Sequence::Create();
    if (!transform) return sequence;
    // Everything starts together: each fade is inserted at time 0.
    for (engine::Graphic* graphic : transform->GetComponentsInChildren<engine::Graphic>()) {
        // Text is itself a Graphic, so this cast must pick it out before the general case. The
        // halving adds up: for duration = 1 the text fades over 0.5 and FadeText gives its outline
        // and shadow 0.25, while other graphics take the full 1.
        if (Text* text = dynamic_cast<Text*>(graphic)) {
            sequence.Insert(0, FadeText(text, start, end, duration / 2));
        } else {
            if (start) graphic->SetColorAlpha(*start);
            sequence.Insert(0, TweenShortcuts::AlphaTo(graphic, end, duration));
        }
    }
    return sequence.SetTarget(transform->GetHandle());
}

// A separate type lets UpdateRemainLabel find the countdown's own host on the label's object and
// stop the routine there without going through another component.
class RemainLabelHost : public engine::Behaviour {};

engine::Routine RemainRoutine(Handle<Text> label, engine::DateTime limit_date,
                              std::function<std::string(engine::TimeSpan)> span_func,
                              std::function<void()> action) {
    while (Helpers::MySystemHelper::Now() < limit_date) {
        // The label may have been destroyed during the wait, so the handle is resolved on every
        // pass; when it is gone the routine ends without calling action.
        Text* text = label.Get();
        if (!text) co_return;
        if (span_func) text->SetText(span_func(limit_date - Helpers::MySystemHelper::Now()));
        co_await engine::WaitForSecondsRealtime(1);
    }
    // Reached without a wait when the limit has already passed. Otherwise the last wait came after
    // the previous lookup, so the handle is resolved again.
    Text* text = label.Get();
    if (!text) co_return;
    if (span_func) text->SetText(span_func(engine::TimeSpan::Zero()));
    if (action) action();
}

}  // namespace

Sequence DOGraphicFade(Text* text_label, float start_color, float end_color, float duration) {
    return FadeText(text_label, &start_color, end_color, duration);
}

Sequence DOGraphicFade(Text* text_label, float end_color, float duration) {
    return FadeText(text_label, nullptr, end_color, duration);
}

Sequence DOGraphicFade(engine::Object* transform, float start_color, float end_color,
                       float duration) {
    return FadeTree(transform, &start_color, end_color, duration);
}

Sequence DOGraphicFade(engine::Object* transform, float end_color, float duration) {
    return FadeTree(transform, nullptr, end_color, duration);
}

Tween DOText(Text* text_label, int start_number, int limit_number, float duration) {
    if (!text_label) return {};
    Handle<Text> handle = text_label->GetHandle<Text>();
    return Tween::Float(static_cast<float>(start_number), static_cast<float>(limit_number),
                        duration,
                        [handle](float value) {
                            if (Text* t = handle.Get()) {
                                // Rounded to the nearest integer, so 1233.6 shows as +1,234 where
                                // a plain cast would stay at 1,233.
                                t->SetText("+" + StringExtension::ToLongString(
                                                     static_cast<int>(std::lround(value))));
                            }
                        })
        .SetTarget(handle);
}

void UpdateRemainLabel(Text* remain_label, engine::DateTime limit_date,
                       std::function<std::string(engine::TimeSpan)> span_func,
                       std::function<void()> action) {
    if (!remain_label) return;
    if (span_func) remain_label->SetText(span_func(limit_date - Helpers::MySystemHelper::Now()));
    engine::Object* object = remain_label->GetObject();
    auto* host = object->GetComponent<RemainLabelHost>();
    if (!host) host = object->AddComponent<RemainLabelHost>();
    // Without this the previous routine would go on writing its own countdown to the same label
    // and still run its action.
    host->StopAllRoutines();
    host->StartRoutine(RemainRoutine(remain_label->GetHandle<Text>(), limit_date,
                                     std::move(span_func), std::move(action)));
}

}  // namespace Halcyra::Extensions::UIExtensions
