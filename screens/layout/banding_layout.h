#pragma once
// Layout components that follow the big-card and right-hand settings. The
// board collects every BandingLayout below it and calls UpdateLayouts after
// either setting or the screen size changed; each also lays itself out when
// it starts, so a freshly built screen matches the settings before anyone asks.
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/canvas.h"

class BandingLayout : public engine::Behaviour {
public:
    virtual void UpdateLayouts() = 0;

protected:
    void Start() override { UpdateLayouts(); }
};

// Copies one of two canvas-scaler presets onto the scaler of its object:
// the bigger one with big cards (when set), else the normal one.
class BandingCanvas : public BandingLayout {
public:
    engine::Handle<engine::CanvasScaler> normal_banding_canvas;
    engine::Handle<engine::CanvasScaler> bigger_banding_canvas;

    void UpdateLayouts() override;
};

// Moves its object to one of four markers: bigger or normal by the big-card
// setting, right or left by right-hand mode. A missing bigger marker falls
// back to the normal one of the same side.
class BandingTransform : public BandingLayout {
public:
    engine::Handle<engine::Object> normal_left_banding_transform;
    engine::Handle<engine::Object> normal_right_banding_transform;
    engine::Handle<engine::Object> bigger_left_banding_transform;
    engine::Handle<engine::Object> bigger_right_banding_transform;

    void UpdateLayouts() override;
};

// Lays out the layout groups on its object at once, rather than at the next
// draw, so code that reads child positions in the same frame sees them.
class LayoutFixPannel : public BandingLayout {
public:
    void UpdateLayouts() override;

protected:
    void Awake() override { UpdateLayouts(); }
};

// SafetyConfig, the usable height of a tableau column, is the column's own
// record: cardtable/board/safety_config.h.
