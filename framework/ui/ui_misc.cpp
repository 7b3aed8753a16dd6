/*
 * Drives small visual widgets: two render views, a frame-rate text and a spinner. Both views get a
 * texture from MakeTarget and share it between the canvas that draws into it and the image that
 * shows it. Without a renderer that texture is null, and the setup carries on with null.
 */
#include "framework/ui/ui_misc.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace Halcyra::UI::UIs {

namespace {

std::shared_ptr<engine::RenderTarget> MakeTarget(int width, int height) {
    engine::UiSystem* ui = engine::UiSystem::Current();
    engine::Renderer* renderer = ui ? ui->GetRenderer() : nullptr;
    if (!renderer) {
        engine::Log::Warning("Render view: no renderer, so nothing is rendered into the view");
        return nullptr;
    }
    return renderer->CreateTarget(width, height);
}

}  // namespace

void UIRenderImage::Start() {
    // The depth buffer of the original has no meaning for flat canvases.
    targetTexture = MakeTarget(1920, 1080);
    if (engine::Canvas* camera = _Camera.Get()) camera->SetTarget(targetTexture);
    // An image assigned before Start is kept; otherwise the one on this object is used.
    if (!rawImage.Get()) {
        rawImage = engine::Handle<engine::RawImage>(GetObject()->GetComponent<engine::RawImage>());
    }
    if (engine::RawImage* raw = rawImage.Get()) {
        raw->SetTarget(targetTexture);
        // Matches the texture's size, so the picture is not stretched.
        GetObject()->Rect().SetSize({1920, 1080});
    }
}

void UIRenderImage::OnDestroy() {
    // Detaches the canvas only while it still draws into this texture; a target set by someone
    // else since then stays.
    if (engine::Canvas* camera = _Camera.Get(); camera && camera->target == targetTexture) {
        camera->SetTarget(nullptr);
    }
    targetTexture.reset();
}

void UICanvas3D::Awake() {
    engine::App* app = engine::App::Current();
    const engine::Vec2 size = app ? app->ScreenSize() : engine::Vec2{1080, 1920};
    renderTexture = MakeTarget(static_cast<int>(size.x), static_cast<int>(size.y));
    if (auto* canvas = GetObject()->GetComponent<engine::Canvas>())
        canvas->SetTarget(renderTexture);
    if (engine::RawImage* raw = RawImage.Get()) raw->SetTarget(renderTexture);
}

void UICanvas3D::OnDestroy() {
    renderTexture.reset();
}

void UIForceRenderRate::Awake() {
    _label = engine::Handle<engine::Text>(GetObject()->GetComponent<engine::Text>());
}

void UIForceRenderRate::Update() {
    ++count;
    // Unscaled, so slowed or paused game time does not distort the rate.
    deltaTime += engine::Time::UnscaledDeltaTime();
    // Averages over at least half a second and divides by the time really passed: 31 frames in
    // 0.52 s give 59.6, shown as 60.
    if (deltaTime < 0.5f) return;
    if (engine::Text* label = _label.Get()) {
        label->SetText(engine::Format(
            "FPS: {0}", static_cast<int>(std::ceil(static_cast<float>(count) / deltaTime))));
    }
    count = 0;
    deltaTime = 0;
}

}  // namespace Halcyra::UI::UIs

namespace Halcyra::Effects {

// Subtracting makes the turn clockwise. At speed 200, a frame of 0.02 s turns it by 4 degrees.
void Rotate::Update() {
    GetObject()->Rect().SetRotationZ(GetObject()->Rect().local_euler.z -
                                     speed * engine::Time::DeltaTime());
}

}  // namespace Halcyra::Effects
