#pragma once
// BackgroundHelper: the black dimming image drawn just below the highest
// screen while two or more screens are stacked.
//
// It knows nothing of the scene stacks (they live in a layer above); the
// scene manager hands it a census of what is stacked. The fade runs on real
// time, so a paused game (time scale 0) still dims its pause sheet.
#include <functional>

#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "framework/core/singleton_behaviour.h"
#include "framework/ui/ui_canvas.h"

namespace Halcyra::UI {

class BackgroundHelper : public Helpers::SingletonBehaviour<BackgroundHelper> {
public:
    static constexpr float default_gray_color = 0.8f;

    struct Census {
        int scenes_in_hierarchy = 0;  // stacked plus still closing, all stacks
        int stacked_scenes = 0;       // on a stack, all stacks
        int highest_layer = 0;        // the top main-canvas sorting order among the stacked
    };
    static void SetCensus(std::function<Census()> census);

    // Re-places the dimming 40 below the highest screen and fades it to
    // `grayColor` (or to 0 with fewer than two screens) over 0.5 s.
    void UpdateLayer(float grayColor);
    // Transparent at once.
    void ClearBackground();
    // Hidden for 0.25 s (a full page opens over the play screen).
    void DisableBackground();

    UIs::UICanvas* Canvas() { return canvas_.Get(); }
    engine::Image* Background() { return background_.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Handle<UIs::UICanvas> canvas_;
    engine::Handle<engine::Image> background_;
};

}  // namespace Halcyra::UI
