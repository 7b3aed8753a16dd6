#pragma once
// The two canvas components of a screen.
//
// BackgroundCanvas sits on an object with a Canvas (and usually a scaler):
// it fixes the render mode when the object wakes and reads and writes the
// sorting order. UICanvas adds the pointer raycaster and the "root": the
// first child, which the built-in transitions move and scale.
#include "engine/core/handle.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace Halcyra::UI::UIs {

class BackgroundCanvas : public engine::Behaviour {
public:
    engine::RenderMode _renderMode = engine::RenderMode::ScreenSpaceCamera;

    engine::Canvas* GetCanvas();
    engine::CanvasScaler* GetCanvasScaler();
    int GetLayer();
    void UpdateLayer(int layer);

protected:
    void Awake() override;

private:
    engine::Handle<engine::Canvas> canvas_;
    engine::Handle<engine::CanvasScaler> scaler_;
};

class UICanvas : public BackgroundCanvas {
public:
    // Null when there is no child.
    engine::Object* Root();
    engine::GraphicRaycaster* Raycaster();
    void SetGraphicRaycaster(bool raycaster);
    bool GetGraphicRaycaster();

protected:
    void Awake() override;

private:
    engine::Handle<engine::GraphicRaycaster> raycaster_;
};

}  // namespace Halcyra::UI::UIs
