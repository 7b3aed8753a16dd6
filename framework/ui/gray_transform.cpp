/*
 * Walks a subtree and switches its images and both kinds of label between the gray and the normal
 * look; a null root does nothing.
 */
#include "framework//ui/gray_transform.h"

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "framework/ui/ui_labels.h"

namespace Halcyra::Extensions::TransformExtension {

void SetGrayTransform(engine::Object* transform, std::string_view gray_material) {
    if (!transform) return;
    const bool found = !gray_material.empty();
    for (engine::Image* image : transform->GetComponentsInChildren<engine::Image>(true)) {
        // Sets the mode outright and remembers nothing, so an image that had another mode before
        // does not get it back when the name is empty.
        image->SetGrayMode(found ? engine::GrayMode::Desaturate : engine::GrayMode::None);
    }
    for (auto* label : transform->GetComponentsInChildren<UI::UIs::UIGrayLabel>(true)) {
        label->SetGray(found);
    }
    for (auto* label : transform->GetComponentsInChildren<UI::UIs::UILabel>(true)) {
        label->SetGray(found);
    }
}

}  // namespace Halcyra::Extensions::TransformExtension
