#pragma once
// Small visual widgets: render-to-texture views, the invisible touch target,
// the frame-rate label and the spinner.
#include <memory>

#include "engine/core/handle.h"
#include "engine/render/renderer.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Halcyra::UI::UIs {

// Shows what `_Camera` draws. The engine has no cameras: the "camera" is a
// canvas that renders into the texture instead of the screen.
class UIRenderImage : public engine::Behaviour {
public:
    engine::Handle<engine::Canvas> _Camera;  // from the template
    std::shared_ptr<engine::RenderTarget> targetTexture;
    engine::Handle<engine::RawImage> rawImage;

protected:
    void Start() override;
    void OnDestroy() override;
};

// The same at the current screen size, set up when the object wakes; the
// canvas on the same object is the camera.
class UICanvas3D : public engine::Behaviour {
public:
    engine::Handle<engine::RawImage> RawImage;  // from the template
    std::shared_ptr<engine::RenderTarget> renderTexture;

protected:
    void Awake() override;
    void OnDestroy() override;
};

// Draws nothing, still takes touches.
class UIEmpty : public engine::EmptyGraphic {};

class UIForceRenderRate : public engine::Behaviour {
public:
    int count = 0;
    float deltaTime = 0;
    engine::Handle<engine::Text> _label;

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace Halcyra::UI::UIs

namespace Halcyra::Effects {

// A clockwise spin of `speed` degrees per second.
class Rotate : public engine::Behaviour {
public:
    float speed = 200;

protected:
    void Update() override;
};

}  // namespace Halcyra::Effects
