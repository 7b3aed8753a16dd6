#pragma once
// StringExtensions::showAsToast: a short message that drops open, stays
// 1.5 s and folds away; a tap folds it at once. It closes exactly once,
// whichever comes first.
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace Halcyra::Extensions::StringExtensions {

// The toast object (null, logged, when the template is missing). A null
// parent puts it on the top overlay. The template needs a Button on its
// root, an Image at "background" and a Text at "label".
engine::Object* showAsToast(const std::string& message_label, engine::Object* parent_transform,
                            std::string_view string_prefab);

}  // namespace Halcyra::Extensions::StringExtensions
