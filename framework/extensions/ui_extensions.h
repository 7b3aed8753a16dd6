#pragma once
// UIExtensions: fades over whole screens, counting labels and countdown labels.
#include <functional>
#include <string>

#include "engine/base/datetime.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace Halcyra::Extensions::UIExtensions {

// The text's alpha from start_color to end_color over `duration`, joined by
// its outline and shadow alphas over duration / 2.
engine::Sequence DOGraphicFade(engine::Text* text_label, float start_color, float end_color,
                               float duration);
// The same from the current alphas.
engine::Sequence DOGraphicFade(engine::Text* text_label, float end_color, float duration);
// Every active graphic at or below `transform`: non-text graphics over
// `duration`, texts (by the overload above) over duration / 2.
engine::Sequence DOGraphicFade(engine::Object* transform, float start_color, float end_color,
                               float duration);
engine::Sequence DOGraphicFade(engine::Object* transform, float end_color, float duration);

// Counts from start_number to limit_number, showing "+1,234".
engine::Tween DOText(engine::Text* text_label, int start_number, int limit_number, float duration);

// Shows span_func(limit - now) on the label once per real second until the
// limit; then span_func(zero) and `action` once. The ticking is a routine
// on the label's object, so it dies with the label; a new call on the same
// label replaces the running one.
void UpdateRemainLabel(engine::Text* remain_label, engine::DateTime limit_date,
                       std::function<std::string(engine::TimeSpan)> span_func,
                       std::function<void()> action);

}  // namespace Halcyra::Extensions::UIExtensions
