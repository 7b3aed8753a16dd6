/*
 * Looks up the target control on each Refresh without storing one found among the children, then
 * sets it to the table's text; with no control it does nothing.
 */
#include "framework/localization/localization_label.h"

#include "engine/core/object.h"
#include "framework/localization/localization_helper.h"

namespace Halcyra::Localization {

void LocalizationLabel::Refresh() {
    engine::Text* label = default_label.Get();
    if (label == nullptr && GetObject() != nullptr) {
        label = GetObject()->GetComponentInChildren<engine::Text>(true);
    }
    if (label == nullptr) return;
    label->SetText(LocalizationHelper::Get(path)->GetString(key, ""));
}

}  // namespace Halcyra::Localization
