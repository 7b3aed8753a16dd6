/*
 * Passes a new size to the current UI system, and to its renderer only if that is a software one
 * of another size; without a UI nothing happens.
 */
#include "screens/layout/virtual_screen.h"

#include "engine/ui/ui_system.h"

namespace layout_detail {

void ResizeUiScreen(int width, int height) {
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!ui) return;
    ui->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    engine::Renderer* renderer = ui->GetRenderer();
    if (renderer && renderer->IsSoftware() &&
        (renderer->Width() != width || renderer->Height() != height)) {
        renderer->ResizeSoftware(width, height);
    }
}

}  // namespace layout_detail
