/*
 * Forwards component state changes to the owning object, whose SyncComponent decides which hooks
 * are due.
 */
#include "engine/core/component.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

Component::Component() : instance_id_(NextInstanceId()) {}

Component::~Component() = default;

RectTransform& Component::Rect() const {
    return object_->Rect();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_ || lifecycle_pending_) return;  // the pending sync reads the new flag
    World& world = object_->GetWorld();
    world.MarkOrderDirty();
    // Held while SyncComponent runs hooks, since those hooks may themselves try to change the
    // tree.
    World::WalkGuard guard(world);
    object_->SyncComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    // A component not yet attached has no object and counts as inactive.
    return object_ && enabled_ && object_->ActiveInHierarchy();
}

bool Component::IsDestroying() const {
    return destroying_ || (object_ && object_->IsDestroying());
}

}  // namespace engine
