#pragma once
// LocalizationLabel: fills a text control with the localized text of its key.
//
// The control is `default_label` when set, else the first Text on this object
// or below it. Refresh runs when the object wakes (once the key is known),
// again before its first frame, and whenever a caller asks (the language
// dialog refreshes every label after a switch). A template wakes a component
// before it has set the component's fields, so the first-frame refresh is
// the one that fills a templated label. A missing key shows the key itself,
// so a gap in a table is visible, never blank.

#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "framework/localization/ui_localization.h"

namespace Halcyra::Localization {

class LocalizationLabel : public UILocalization {
public:
    engine::Handle<engine::Text> default_label;

    void Refresh() override;

protected:
    void Awake() override {
        if (!key.empty()) Refresh();
    }
    void Start() override { Refresh(); }
};

}  // namespace Halcyra::Localization
