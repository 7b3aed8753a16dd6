#pragma once
// LocalizationLabel: fills a text control with the localized text of its key.
//
// The control is `default_label` when set, else the first Text on this object
// or below it. Refresh runs when the object wakes and whenever a caller asks
// (the language dialog refreshes every label after a switch). A missing key
// shows the key itself, so a gap in a table is visible, never blank.

#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "framework/localization/ui_localization.h"

namespace Halcyra::Localization {

class LocalizationLabel : public UILocalization {
public:
    engine::Handle<engine::Text> default_label;

    void Refresh() override;

protected:
    void Awake() override { Refresh(); }
};

}  // namespace Halcyra::Localization
