/*
 * Runs the object tree: creation, activation, component hooks, reparenting, sibling order and the
 * marking for destruction. Activity changes flow down through PropagateActive, which has
 * SyncComponent compare each component's flags with the hooks already sent. While the world's
 * busy_ count is above zero, SetActive, AttachComponent, SetParent and SetSiblingIndex queue their
 * tree walk or reordering instead of doing it in the middle of a walk. Destroy only marks its
 * target and queues a handle, so the memory stays valid for the caller.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/hook_call.h"
#include "engine/core/world.h"

namespace engine {

int NextInstanceId() {
    // The first id is 1. The counter is a plain static, so objects and components must be created
    // on one thread.
    static int next = 0;
    return ++next;
}

Object::Object(World* world, std::string_view name)
    : world_(world), name_(name), rect_(this), instance_id_(NextInstanceId()) {
    ++world_->object_count_;
}

Object::~Object() {
    // Components before children is fine: every hook has run by now.
    components_.clear();
    children_.clear();
    --world_->object_count_;
}

Object* Object::Create(std::string_view name, Object* parent) {
    // A child joins its parent's world; the current world matters only for roots.
    World& world = parent ? parent->GetWorld() : World::Current();
    return world.CreateObject(name, parent);
}

void Object::Destroy(Object* object) {
    // Descendants of a dying object are already marked, so destroying one of them adds no second
    // queue entry.
    if (!object || object->destroying_) return;
    object->MarkDestroying();
    object->world_->destroy_queue_.push_back(object->GetHandle());
    object->world_->MarkOrderDirty();
}

void Object::Destroy(Component* component) {
    if (!component || component->destroying_ || !component->object_) return;
    // Set at once, so a repeated call returns early and SyncComponent sends no further Awake or
    // OnEnable.
    component->destroying_ = true;
    World& world = component->object_->GetWorld();
    world.component_destroy_queue_.push_back(Handle<Component>(component));
    world.MarkOrderDirty();
}

void Object::MarkDestroying() {
    destroying_ = true;
    for (auto& child : children_) child->MarkDestroying();
}

void Object::SetActive(bool active) {
    if (active_self_ == active) return;
    // The flag changes immediately, but active_in_hierarchy_ and the hooks wait for the
    // propagation. That reads the flag when it runs, so switching off and on again within one walk
    // leaves it nothing to do.
    active_self_ = active;
    if (world_->busy_ > 0) {
        world_->Queue({World::PendingOp::Kind::Propagate, GetHandle(), {}, {}, 0, false, false});
        return;
    }
    World::WalkGuard guard(*world_);
    PropagateActive();
}

void Object::SetPersistent(bool persistent) {
    persistent_ = persistent;
    if (persistent && parent_) {
        Log::Warning("SetPersistent on '" + name_ +
                     "' has no effect: only root objects are kept across scene loads");
    }
}

// With force_inactive the whole subtree is treated as inactive, while each active_self_ keeps its
// value.
void Object::PropagateActive(bool force_inactive) {
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    const bool now = !force_inactive && active_self_ && parent_active;
    // Stopping here is enough for the subtree too, because children depend on this object only
    // through active_in_hierarchy_.
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    world_->MarkOrderDirty();
    // Index loops over the counts at the start: callbacks may append
    // components or children (those get their own calls), and nothing is
    // removed or reordered while a walk runs.
    if (now) {
        // Going active, an object's components are synced before its children; going inactive runs
        // in the reverse order, so children are shut down while their parent's components are
        // still enabled.
        const std::size_t components = components_.size();
        for (std::size_t i = 0; i < components; ++i) SyncComponent(*components_[i]);
        const std::size_t children = children_.size();
        for (std::size_t i = 0; i < children; ++i) children_[i]->PropagateActive();
    } else {
        for (std::size_t i = children_.size(); i-- > 0;)
            children_[i]->PropagateActive(force_inactive);
        for (std::size_t i = components_.size(); i-- > 0;) {
            Component& component = *components_[i];
            SyncComponent(component);
            // Also reached by components that were disabled beforehand and so got no OnDisable in
            // this pass.
            component.OnLeftHierarchy();
        }
    }
}

void Object::SyncComponent(Component& c) {
    // The sync queued by AttachComponent makes the first calls, so a walk that reaches the
    // component earlier must skip it.
    if (c.lifecycle_pending_) return;
    if (active_in_hierarchy_ && !c.awake_ && !c.destroying_) {
        // Set before the call, because a SetEnabled inside Awake comes back into this method and
        // would otherwise run Awake again.
        c.awake_ = true;
        detail::CallHook(&c, "Awake", [&c] { c.Awake(); });
    }
    // Read after Awake, so a component that disables itself there gets no OnEnable.
    const bool want = active_in_hierarchy_ && c.enabled_;
    if (want && !c.enable_sent_ && !c.destroying_) {
        c.enable_sent_ = true;
        world_->MarkOrderDirty();
        // Both flags are checked so that toggling a component before its first Update does not
        // queue Start twice.
        if (!c.started_ && !c.start_queued_) world_->QueueStart(c);
        detail::CallHook(&c, "OnEnable", [&c] { c.OnEnable(); });
    } else if (!want && c.enable_sent_) {
        // Testing enable_sent_ pairs each OnDisable with an earlier OnEnable, and a component
        // being destroyed still gets it.
        c.enable_sent_ = false;
        world_->MarkOrderDirty();
        detail::CallHook(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void Object::SendDestroy() {
    // Children go first and in reverse, so a parent's components still exist and have not had
    // OnDestroy when a child's hook runs.
    for (std::size_t i = children_.size(); i-- > 0;) children_[i]->SendDestroy();
    for (std::size_t i = components_.size(); i-- > 0;) {
        Component& component = *components_[i];
        if (component.awake_)
            detail::CallHook(&component, "OnDestroy", [&component] { component.OnDestroy(); });
    }
}

void Object::AttachComponent(std::unique_ptr<Component> owned) {
    // The reference stays good after the move below, which transfers ownership but leaves the
    // component at its address.
    Component& c = *owned;
    c.object_ = this;
    components_.push_back(std::move(owned));
    world_->MarkOrderDirty();
    if (world_->busy_ > 0) {
        c.lifecycle_pending_ = true;
        world_->Queue({World::PendingOp::Kind::SyncComponent,
                       {},
                       {},
                       Handle<Component>(&c),
                       0,
                       false,
                       false});
        return;
    }
    World::WalkGuard guard(*world_);
    SyncComponent(c);
}

Component* Object::ComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return components_[static_cast<std::size_t>(index)].get();
}

Object* Object::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

// An object counts as a child of itself, which lets SetParent refuse both itself and its
// descendants with one test.
bool Object::IsChildOf(const Object* ancestor) const {
    if (!ancestor) return false;
    for (const Object* o = this; o; o = o->parent_) {
        if (o == ancestor) return true;
    }
    return false;
}

void Object::SetParent(Object* parent, bool world_position_stays) {
    if (parent && parent->IsChildOf(this)) {
        Log::Error("SetParent: cannot move '" + name_ + "' under itself or its descendant '" +
                   parent->name_ + "'");
        return;
    }
    if (parent && parent->world_ != world_) {
        Log::Error("SetParent: '" + name_ + "' and '" + parent->name_ +
                   "' live in different worlds");
        return;
    }
    if (world_->busy_ > 0) {
        // The last field records that no parent was asked for. The handle alone cannot tell that
        // from a parent that is gone by the time the operation runs.
        world_->Queue({World::PendingOp::Kind::SetParent,
                       GetHandle(),
                       parent ? parent->GetHandle() : Handle<Object>{},
                       {},
                       0,
                       world_position_stays,
                       parent == nullptr});
        return;
    }
    ApplySetParent(parent, world_position_stays);
}

void Object::ApplySetParent(Object* parent, bool world_position_stays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this))
        return;  // re-checked: the tree may have moved since queueing
    // Read before the move, while the position still follows from the old parent, and put back
    // once the new one is set.
    const Vec2 world_position = rect_.WorldPosition();
    auto& from = world_->SiblingsOf(parent_);
    auto it =
        std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership must leave the list before the erase, or erasing the entry would delete this
    // object.
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    // The moved object becomes the last sibling under its new parent.
    world_->SiblingsOf(parent).push_back(std::move(self));
    world_->MarkOrderDirty();
    if (parent && parent->destroying_ && !destroying_) {
        MarkDestroying();  // dies with its new parent
    } else if (destroying_ && !(parent && parent->destroying_)) {
        // Taken out of a dying subtree: it still dies, but on its own entry.
        world_->destroy_queue_.push_back(GetHandle());
    }
    if (world_position_stays) rect_.SetWorldPosition(world_position);
    World::WalkGuard guard(*world_);
    // The new parent may differ in activity from the old one; when the result is the same this
    // returns at once.
    PropagateActive();
}

int Object::SiblingIndex() const {
    const auto& siblings = world_->SiblingsOf(parent_);
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void Object::SetSiblingIndex(int index) {
    if (world_->busy_ > 0) {
        world_->Queue(
            {World::PendingOp::Kind::SiblingIndex, GetHandle(), {}, {}, index, false, false});
        return;
    }
    ApplySiblingIndex(index);
}

void Object::ApplySiblingIndex(int index) {
    auto& siblings = world_->SiblingsOf(parent_);
    const int last = static_cast<int>(siblings.size()) - 1;
    // With 4 siblings, -1 becomes 0 and 9 becomes 3. The inner max keeps the upper bound from
    // falling below the lower one, which clamp requires.
    const int to = std::clamp(index, 0, std::max(last, 0));
    const int from = SiblingIndex();
    if (from == to) return;
    auto first = siblings.begin();
    if (from < to) {
        // Moving index 1 to 3 in A B C D rotates B C D to give A C D B.
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        // Moving index 3 to 1 in A B C D rotates B C D the other way to give A D B C.
        std::rotate(first + to, first + from, first + from + 1);
    }
    world_->MarkOrderDirty();
}

// Descends one name per slash, taking the first child whose name matches exactly, active or not.
// It never backtracks: if two children are named "a" and only the second has a "b", "a/b" gives
// null.
Object* Object::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Object* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // A leading or doubled slash yields an empty part, which fails the whole lookup.
        if (part.empty()) return nullptr;
        const Object* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash != std::string_view::npos && path.empty()) return nullptr;  // trailing slash
    }
    return const_cast<Object*>(at);
}

}  // namespace engine
