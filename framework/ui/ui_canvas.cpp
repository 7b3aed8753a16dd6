/*
 * Gives a screen access to its canvas, scaler and raycaster, each looked up on the component's own
 * object at first need and then kept by handle. The layer and raycaster calls go through those
 * getters, so they also work before Awake has run.
 */
#include "framework/ui/ui_canvas.h"

#include "engine/core/object.h"

namespace Halcyra::UI::UIs {

// The mode is read only here, so a change to _renderMode after waking does not reach the canvas.
void BackgroundCanvas::Awake() {
    // There is no 3D camera in this engine: a camera-space canvas draws as a
    // screen-space one, so only the mode is applied.
    if (engine::Canvas* canvas = GetCanvas()) canvas->SetRenderMode(_renderMode);
}

engine::Canvas* BackgroundCanvas::GetCanvas() {
    // An empty handle means not looked up yet, not found or since destroyed; each case searches
    // again, so a Canvas added later is still picked up.
    if (!canvas_.Get())
        canvas_ = engine::Handle<engine::Canvas>(GetObject()->GetComponent<engine::Canvas>());
    return canvas_.Get();
}

engine::CanvasScaler* BackgroundCanvas::GetCanvasScaler() {
    if (!scaler_.Get()) {
        scaler_ =
            engine::Handle<engine::CanvasScaler>(GetObject()->GetComponent<engine::CanvasScaler>());
    }
    return scaler_.Get();
}

int BackgroundCanvas::GetLayer() {
    engine::Canvas* canvas = GetCanvas();
    // 0 also stands for having no canvas, so it does not prove that one exists.
    return canvas ? canvas->sorting_order : 0;
}

void BackgroundCanvas::UpdateLayer(int layer) {
    if (engine::Canvas* canvas = GetCanvas()) canvas->SetSortingOrder(layer);
}

void UICanvas::Awake() {
    BackgroundCanvas::Awake();
    // Called only to fill the cached handle; the result is not needed here.
    Raycaster();
}

engine::Object* UICanvas::Root() {
    return GetObject()->Child(0);
}

engine::GraphicRaycaster* UICanvas::Raycaster() {
    if (!raycaster_.Get()) {
        raycaster_ = engine::Handle<engine::GraphicRaycaster>(
            GetObject()->GetComponent<engine::GraphicRaycaster>());
    }
    return raycaster_.Get();
}

void UICanvas::SetGraphicRaycaster(bool raycaster) {
    if (engine::GraphicRaycaster* r = Raycaster()) r->SetEnabled(raycaster);
}

bool UICanvas::GetGraphicRaycaster() {
    engine::GraphicRaycaster* r = Raycaster();
    return r && r->Enabled();
}

}  // namespace Halcyra::UI::UIs
