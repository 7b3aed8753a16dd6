#pragma once
// PanelComplexButton: a tab (segment) control. Each entry has a two-state
// look, a button and a place for the sliding highlight; choosing an entry
// lights it, darkens the others, shows its own panel and slides the
// highlight over. Screens may replace that default look with their own
// delegates, but the wiring (click -> look -> index action) stays here.
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/widgets.h"
#include "framework/ui/ui_complex.h"

struct ComplexButtonData {
    engine::Handle<Halcyra::UI::UIs::UIComplex> complex;  // the entry's two-state look
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Object> rectTransform;  // where the highlight goes
    engine::Handle<engine::Object> banding_panel;  // optional: shown while chosen
};

// (entry, index, duration in seconds): `entry` is the chosen one.
using ButtonDelegate =
    std::function<void(ComplexButtonData& current_complex, int index, float duration)>;

class PanelComplexButton : public engine::Behaviour {
public:
    static constexpr float kSwitchDuration = 0.25f;

    engine::Handle<engine::Object> rectTransform;  // the sliding highlight, optional
    std::vector<ComplexButtonData> complexs;       // in display order

    // Wires every entry's button and shows the start entry: the one at
    // default_index, the first when that index does not exist. The index
    // action is not called for the start entry. A null delegate is the
    // default look described at the top.
    void StartPanelComplexButton(int default_index, std::function<void(int)> action,
                                 ButtonDelegate init_delegate, ButtonDelegate normal_delegate);

    // The default look, also for screens that add to it.
    void ApplyDefaultLook(const ComplexButtonData& chosen, float duration);
};
