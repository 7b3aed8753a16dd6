/*
 * Builds image-only look-alikes of an object and hands out named screen pieces, both with touch
 * reception off. CopyImages creates the root copy and CopyInto fills it recursively; HintTemplate
 * goes through the one shared source that HintTemplates exposes.
 */
#include "cardtable/playaids/ghost_copy.h"

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace cardtable::playaids {

namespace {

// A child without an image still gets an object, because its layout places whatever lies below it.
// Skipping an inactive or dying child skips its whole subtree.
void CopyInto(engine::Object& source, engine::Object& copy) {
    const engine::RectTransform& from = source.Rect();
    engine::RectTransform& to = copy.Rect();
    to.SetAnchorMin(from.anchor_min);
    to.SetAnchorMax(from.anchor_max);
    to.SetPivot(from.pivot);
    to.SetAnchoredPosition(from.anchored_position);
    to.SetSizeDelta(from.size_delta);
    to.SetLocalScale(from.local_scale);
    to.SetLocalEuler(from.local_euler);
    if (const auto* image = source.GetComponent<engine::Image>()) {
        auto* ghost = copy.AddComponent<engine::Image>();
        ghost->SetSprite(image->sprite);
        ghost->SetColor(image->color);
        ghost->SetType(image->type);
        ghost->SetPreserveAspect(image->preserve_aspect);
        ghost->raycast_target = false;
    }
    for (int i = 0; i < source.ChildCount(); ++i) {
        engine::Object* child = source.Child(i);
        if (!child || !child->ActiveSelf() || child->IsDestroying()) continue;
        engine::Object* child_copy = engine::Object::Create(child->Name(), &copy);
        CopyInto(*child, *child_copy);
    }
}

}  // namespace

void DestroyRaycast(engine::Object* object) {
    if (!object) return;
    for (engine::Graphic* graphic : object->GetComponentsInChildren<engine::Graphic>(true)) {
        graphic->raycast_target = false;
    }
}

// Returned by reference, so assigning to the result replaces the lookup for later calls.
HintTemplateSource& HintTemplates() {
    static HintTemplateSource source;
    return source;
}

engine::Object* HintTemplate(std::string_view name, engine::Object* parent) {
    const HintTemplateSource& source = HintTemplates();
    engine::Object* piece = source ? source(name, parent) : nullptr;
    DestroyRaycast(piece);
    return piece;
}

engine::Object* CopyImages(engine::Object& source, engine::Object* parent) {
    engine::Object* copy = engine::Object::Create(std::string(source.Name()) + "_ghost", parent);
    CopyInto(source, *copy);
    // The copied anchored position is relative to the old parent, so under a new one the root must
    // be placed again by world position.
    copy->Rect().SetWorldPosition(source.Rect().WorldPosition());
    return copy;
}

}  // namespace cardtable::playaids
