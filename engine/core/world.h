#pragma once
// World: the scene. Owns the root objects, runs the per-frame component
// walks the App calls, destroys at the end of the frame, and loads scenes.
//
// One World is current at a time: the most recently constructed live one,
// or a process-wide default made on first use when none was constructed.
// Tests construct their own World for a clean tree; its destructor destroys
// every object (OnDisable/OnDestroy included) and restores the previous one.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_changes.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();

    Object* CreateObject(std::string_view name, Object* parent = nullptr);

    int RootCount() const { return static_cast<int>(roots_.size()); }
    Object* Root(int index) const;
    // By slash path whose first name is a root's name.
    Object* Find(std::string_view path) const;
    // Live objects (destroying ones included until the end of the frame).
    int ObjectCount() const { return object_count_; }

    // The first live component of type T (or a subclass) in tree order;
    // components of inactive objects count only with include_inactive.
    template <class T>
    T* FindFirst(bool include_inactive = false) const {
        for (const auto& root : roots_) {
            if (T* t = FindIn<T>(*root, include_inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool include_inactive = false) const {
        std::vector<T*> out;
        for (const auto& root : roots_) {
            for (T* t : root->GetComponentsInChildren<T>(include_inactive)) {
                if (!t->GetObject()->IsDestroying()) out.push_back(t);
            }
        }
        return out;
    }

    // Destroys (at the end of the frame) every root not marked persistent,
    // and restarts the level clock.
    void LoadScene();

    // --- Frame phases, called by the App (tests may call them directly) ---
    // Not re-entrant: FlushDestroyed and Clear refuse to run from inside the
    // Update or LateUpdate walk (they would free what the walk is visiting).
    // Start for components enabled since the last call, then Update.
    void RunUpdate();
    void RunLateUpdate();
    // Carries out the deferred destroys (including ones requested meanwhile).
    void FlushDestroyed();
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Destroys every object now (OnDisable and OnDestroy run).
    void Clear();

    // True while a walk that calls hooks is running.
    bool IsWalking() const { return busy_ > 0; }

private:
    friend class Object;
    friend class Component;

    struct PendingOp {
        enum class Kind { Propagate, SetParent, SiblingIndex, SyncComponent } kind;
        Handle<Object> object;
        Handle<Object> parent;
        Handle<Component> component;
        int index = 0;
        bool flag = false;
        bool to_root = false;
    };

    // Holds the busy count for the duration of a walk; the outermost one
    // applies what was queued meanwhile.
    class WalkGuard {
    public:
        explicit WalkGuard(World& world) : world_(world) { ++world_.busy_; }
        ~WalkGuard();
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        World& world_;
    };

    template <class T>
    static T* FindIn(const Object& object, bool include_inactive) {
        if (object.IsDestroying()) return nullptr;
        if (!include_inactive && !object.ActiveInHierarchy()) return nullptr;
        if (T* t = object.GetComponent<T>()) return t;
        for (int i = 0; i < object.ChildCount(); ++i) {
            if (T* t = FindIn<T>(*object.Child(i), include_inactive)) return t;
        }
        return nullptr;
    }

    void ApplyPending();
    void Queue(PendingOp op) { pending_.push_back(std::move(op)); }
    void QueueStart(Component& component);
    // The tree's shape changed: the update order and the drawing both go stale.
    void MarkOrderDirty() {
        order_dirty_ = true;
        SceneChanges::Mark();
    }
    void RebuildUpdateList();
    void CollectUpdatable(Object& object);
    void DestroyNow(Object& object);
    void DestroyComponentNow(Component& component);
    std::vector<std::unique_ptr<Object>>& SiblingsOf(Object* parent);
    void BroadcastIn(Object& object, bool quit, bool paused);

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<PendingOp> pending_;
    std::vector<PendingOp> pending_scratch_;
    std::vector<Handle<Component>> start_queue_;
    std::vector<Handle<Component>> start_scratch_;
    std::vector<Handle<Object>> destroy_queue_;
    std::vector<Handle<Component>> component_destroy_queue_;
    std::vector<Handle<Object>> destroy_scratch_;
    std::vector<Handle<Component>> component_destroy_scratch_;
    std::vector<Component*> update_list_;  // valid from RunUpdate until the Destroy phase
    World* previous_ = nullptr;
    int busy_ = 0;
    int object_count_ = 0;
    bool order_dirty_ = true;
    bool updating_ = false;  // inside the Update or LateUpdate walk
};

}  // namespace engine
