/*
 * Keeps the scene tree and runs its frame: RunUpdate sends Start and Update, RunLateUpdate
 * follows, and FlushDestroyed frees what was queued for destruction. Both update walks share one
 * flat list of components, rebuilt from the tree when order_dirty_ is set and emptied once objects
 * are freed. Walks that hold a WalkGuard raise busy_, and the last guard to go applies the changes
 * queued in pending_. Queues that hooks may refill are swapped into scratch vectors before they
 * are walked, so new entries wait for a later pass or frame.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/hook_call.h"

namespace engine {

namespace {

World* g_current = nullptr;

// Callbacks that keep destroying what they create would never let a flush
// finish; after this many passes the rest waits for the next frame.
constexpr int kMaxFlushPasses = 64;
constexpr int kMaxPendingPasses = 64;

}  // namespace

World::World() : previous_(g_current) {
    g_current = this;
}

World::~World() {
    // Clear() comes before the switch back, so while this world is current, teardown hooks that
    // ask for Current() still get it.
    Clear();
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    if (!g_current) {
        // The constructor sets g_current itself, which is why the pointer is not otherwise used.
        static World* fallback = new World();  // lives for the process
        (void)fallback;
    }
    return *g_current;
}

World::WalkGuard::~WalkGuard() {
    if (--world_.busy_ == 0) world_.ApplyPending();
}

Object* World::CreateObject(std::string_view name, Object* parent) {
    // A child is created in its parent's world, even when the call came through another one.
    if (parent && parent->world_ != this) return parent->world_->CreateObject(name, parent);
    std::unique_ptr<Object> owned(new Object(this, name));
    Object* raw = owned.get();
    raw->parent_ = parent;
    // Set directly instead of through PropagateActive: a new object has no components yet, so no
    // hooks are due.
    raw->active_in_hierarchy_ = parent ? parent->active_in_hierarchy_ : true;
    // A child made under a dying parent goes with it and must not get updates meanwhile.
    if (parent && parent->destroying_) raw->destroying_ = true;
    SiblingsOf(parent).push_back(std::move(owned));
    MarkOrderDirty();
    return raw;
}

Object* World::Root(int index) const {
    if (index < 0 || index >= RootCount()) return nullptr;
    return roots_[static_cast<std::size_t>(index)].get();
}

Object* World::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view root_name = path.substr(0, slash);
    if (root_name.empty()) return nullptr;
    for (const auto& root : roots_) {
        if (root->Name() != root_name) continue;
        if (slash == std::string_view::npos) return root.get();
        // The first root with the name decides: if the rest of the path is missing there, later
        // roots of the same name are not tried. For "a/b" this passes "b" on.
        return root->Find(path.substr(slash + 1));
    }
    return nullptr;
}

std::vector<std::unique_ptr<Object>>& World::SiblingsOf(Object* parent) {
    return parent ? parent->children_ : roots_;
}

void World::LoadScene() {
    // Destroy only queues, so roots_ keeps its shape during this loop.
    for (const auto& root : roots_) {
        if (!root->persistent_) Object::Destroy(root.get());
    }
    FrameClock::Get().ResetLevelTime();
}

void World::QueueStart(Component& component) {
    component.start_queued_ = true;
    start_queue_.push_back(Handle<Component>(&component));
}

void World::ApplyPending() {
    static bool applying =
        false;  // one world applies at a time; nested guards leave it to the loop
    // The guards taken below also drop busy_ to zero and call back into this method; they return
    // here, and what they leave in pending_ is taken by the next pass.
    if (applying) return;
    applying = true;
    for (int pass = 0; pass < kMaxPendingPasses && !pending_.empty(); ++pass) {
        pending_scratch_.clear();
        pending_scratch_.swap(pending_);
        for (const PendingOp& op : pending_scratch_) {
            switch (op.kind) {
                case PendingOp::Kind::Propagate:
                    if (Object* o = op.object.Get()) {
                        // Keeps busy_ above zero during the hooks, so changes they make are queued
                        // instead of disturbing this walk.
                        WalkGuard guard(*this);
                        o->PropagateActive();
                    }
                    break;
                case PendingOp::Kind::SetParent: {
                    Object* o = op.object.Get();
                    // to_root tells a wanted move to the root from a parent destroyed since the
                    // request; in the second case the move is skipped.
                    Object* p = op.to_root ? nullptr : op.parent.Get();
                    if (o && (op.to_root || p)) o->ApplySetParent(p, op.flag);
                    break;
                }
                case PendingOp::Kind::SiblingIndex:
                    if (Object* o = op.object.Get()) o->ApplySiblingIndex(op.index);
                    break;
                case PendingOp::Kind::SyncComponent:
                    if (Component* c = op.component.Get()) {
                        c->lifecycle_pending_ = false;
                        WalkGuard guard(*this);
                        c->object_->SyncComponent(*c);
                    }
                    break;
            }
        }
    }
    pending_scratch_.clear();
    applying = false;
    if (!pending_.empty())
        Log::Warning("World: changes queued by callbacks did not settle; dropping them");
    pending_.clear();
}

void World::RebuildUpdateList() {
    update_list_.clear();
    for (const auto& root : roots_) CollectUpdatable(*root);
    order_dirty_ = false;
}

void World::CollectUpdatable(Object& object) {
    // Stops at an inactive or dying object, which leaves out its whole subtree.
    if (!object.active_in_hierarchy_ || object.destroying_) return;
    for (const auto& c : object.components_) {
        if (c->started_ && c->enable_sent_ && !c->destroying_) update_list_.push_back(c.get());
    }
    for (const auto& child : object.children_) CollectUpdatable(*child);
}

void World::RunUpdate() {
    start_scratch_.clear();
    // Components queued by a Start hook land in the emptied start_queue_ and wait for the next
    // frame.
    start_scratch_.swap(start_queue_);
    for (const Handle<Component>& handle : start_scratch_) {
        Component* c = handle.Get();
        if (!c) continue;
        // Cleared even when Start is skipped below, since the component is no longer in the queue.
        c->start_queued_ = false;
        if (c->started_ || !c->enable_sent_ || c->IsDestroying()) continue;
        // Set before the hook, so a Start that throws is not repeated. The list admits only
        // started components, so it must be rebuilt; as that happens after this loop, Start and
        // the first Update fall in the same frame.
        c->started_ = true;
        MarkOrderDirty();
        detail::CallHook(c, "Start", [c] { c->Start(); });
    }
    start_scratch_.clear();
    if (order_dirty_) RebuildUpdateList();
    // Components are freed only in the Destroy phase, so the pointers stay
    // valid; the flags are re-read because an earlier Update may have
    // disabled or destroyed a later component.
    updating_ = true;
    for (Component* c : update_list_) {
        if (c->enable_sent_ && !c->destroying_ && !c->object_->destroying_) {
            detail::CallHook(c, "Update", [c] { c->Update(); });
        }
    }
    updating_ = false;
}

void World::RunLateUpdate() {
    // Picks up changes to the tree made during Update. Components that have not had Start yet stay
    // out until the next frame.
    if (order_dirty_) RebuildUpdateList();
    updating_ = true;
    for (Component* c : update_list_) {
        if (c->enable_sent_ && !c->destroying_ && !c->object_->destroying_) {
            detail::CallHook(c, "LateUpdate", [c] { c->LateUpdate(); });
        }
    }
    updating_ = false;
}

void World::BroadcastIn(Object& object, bool quit, bool paused) {
    if (!object.active_in_hierarchy_ || object.destroying_) return;
    // The count is taken up front and items are reached by index, so a hook may append a component
    // even if the vector reallocates; the new one is not visited.
    const std::size_t components = object.components_.size();
    for (std::size_t i = 0; i < components; ++i) {
        Component& c = *object.components_[i];
        if (!c.awake_ || c.destroying_) continue;
        if (quit) {
            detail::CallHook(&c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); });
        } else {
            detail::CallHook(&c, "OnApplicationPause",
                             [&c, paused] { c.OnApplicationPause(paused); });
        }
    }
    const std::size_t children = object.children_.size();
    for (std::size_t i = 0; i < children; ++i) BroadcastIn(*object.children_[i], quit, paused);
}

void World::BroadcastPause(bool paused) {
    WalkGuard guard(*this);
    const std::size_t roots = roots_.size();
    for (std::size_t i = 0; i < roots; ++i) BroadcastIn(*roots_[i], false, paused);
}

void World::BroadcastQuit() {
    WalkGuard guard(*this);
    const std::size_t roots = roots_.size();
    for (std::size_t i = 0; i < roots; ++i) BroadcastIn(*roots_[i], true, false);
}

void World::DestroyNow(Object& object) {
    SceneChanges::Mark();
    WalkGuard guard(*this);
    // The order matters: OnDisable goes through the subtree first, then OnDestroy, and only then
    // is the memory freed. The guard ends after the erase, so queued changes that name this object
    // find a null handle.
    object.PropagateActive(true);
    object.SendDestroy();
    // Looked up after the hooks, because they may have added siblings and moved the vector's
    // storage.
    auto& siblings = SiblingsOf(object.parent_);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&object](const auto& p) { return p.get() == &object; });
    if (it != siblings.end()) siblings.erase(it);
}

void World::DestroyComponentNow(Component& c) {
    WalkGuard guard(*this);
    // OnDisable goes only to a component still marked enabled, while OnLeftHierarchy runs in
    // either case.
    if (c.enable_sent_) {
        c.enable_sent_ = false;
        detail::CallHook(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
    c.OnLeftHierarchy();
    if (c.awake_) detail::CallHook(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    auto& components = c.object_->components_;
    auto it = std::find_if(components.begin(), components.end(),
                           [&c](const auto& p) { return p.get() == &c; });
    if (it != components.end()) components.erase(it);
}

void World::FlushDestroyed() {
    if (destroy_queue_.empty() && component_destroy_queue_.empty()) return;
    if (updating_) {
        // Freeing now would pull components out from under the running walk.
        Log::Warning(
            "World::FlushDestroyed called during Update; the destroys wait for the Destroy phase");
        return;
    }
    for (int pass = 0; pass < kMaxFlushPasses; ++pass) {
        if (destroy_queue_.empty() && component_destroy_queue_.empty()) break;
        component_destroy_scratch_.clear();
        component_destroy_scratch_.swap(component_destroy_queue_);
        // Components go before objects, so one queued along with its object is already gone when
        // the object is freed. An entry whose target was freed earlier, such as a child after its
        // parent, reads null and is skipped.
        for (const Handle<Component>& handle : component_destroy_scratch_) {
            if (Component* c = handle.Get()) DestroyComponentNow(*c);
        }
        destroy_scratch_.clear();
        destroy_scratch_.swap(destroy_queue_);
        for (const Handle<Object>& handle : destroy_scratch_) {
            if (Object* o = handle.Get()) DestroyNow(*o);
        }
    }
    component_destroy_scratch_.clear();
    destroy_scratch_.clear();
    MarkOrderDirty();
    // The list holds raw pointers, some of them now freed, so it is emptied at once; the dirty
    // mark makes the next phase rebuild it.
    update_list_.clear();
}

void World::Clear() {
    if (updating_) {
        Log::Error("World::Clear called during Update; ignored");
        return;
    }
    // Takes persistent roots too. Hooks may create new roots during teardown, so it repeats, up to
    // 8 times.
    for (int pass = 0; pass < 8 && !roots_.empty(); ++pass) {
        for (const auto& root : roots_) Object::Destroy(root.get());
        FlushDestroyed();
    }
    if (!roots_.empty()) {
        Log::Warning("World::Clear: objects created during teardown were freed without callbacks");
        roots_.clear();
    }
    // Drops what teardown hooks may have left queued, so nothing carries over if the world is used
    // again.
    start_queue_.clear();
    pending_.clear();
}

}  // namespace engine
