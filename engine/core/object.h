#pragma once
// Object: a node of the scene tree with a name, an active flag, ordered
// children, components and a RectTransform.
//
// Lifecycle, owned by the tree walks of this class and World:
//
//   call                when                                          order
//   ------------------  --------------------------------------------  -------------------------
//   Awake               first time the object is active in the        parent first, components
//                       hierarchy (at once in AddComponent)           in order
//   OnEnable            right after Awake, and each later time the    parent first
//                       component becomes active and enabled
//   Start               once, at the start of the Update phase of     in the order they were
//                       the first frame it is active and enabled      enabled
//   Update              every frame (Update phase)                    tree order: parent, then
//   LateUpdate          every frame, after every Update               children by sibling index
//   OnDisable           deactivation, SetEnabled(false), destroy      children first, last child
//                                                                     and last component first
//   OnDestroy           end of the frame of Destroy (Destroy phase),  children first, last child
//                       after OnDisable; only if Awake ran            first
//   OnApplicationPause  the app went to / came back from background   tree order, awake
//   OnApplicationQuit   the app is quitting                           components of active objects
//
// Walks and changes made from callbacks: while a walk that calls hooks is
// running (activation, destroy, pause and quit notices), changes that would
// disturb it are queued and applied when the outermost walk ends: SetParent,
// SetSiblingIndex and the hierarchy effect of SetActive (ActiveSelf() reads
// the new value at once, ActiveInHierarchy() after the walk). A component
// added during such a walk gets its Awake/OnEnable at that same point, all
// together, never half of them. The Update and LateUpdate phases walk a
// list taken at the phase start, so changes made by Update apply at once; a
// component added or enabled during Update gets Start and Update next frame.
//
// An exception escaping a hook is logged with the object's name and the
// hook, and the walk goes on with the next component.
//
// Destroy is deferred to the end of the frame; until then IsDestroying() is
// true and the object and its components no longer get Update, LateUpdate or
// routine steps. Handles to destroyed objects and components read null.
//
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/rect_transform.h"

namespace engine {

class World;

class Object final : public Tracked {
public:
    // Creates an active object under `parent` (its last child) or as a root
    // of the current World when parent is null.
    static Object* Create(std::string_view name, Object* parent = nullptr);
    // Deferred to the end of the frame; destroys its children too. Null and
    // repeated calls are ignored.
    static void Destroy(Object* object);
    // Destroys one component at the end of the frame.
    static void Destroy(Component* component);

    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    int InstanceId() const { return instance_id_; }
    Handle<Object> GetHandle() const { return Handle<Object>(const_cast<Object*>(this)); }
    World& GetWorld() const { return *world_; }

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    bool IsDestroying() const { return destroying_; }
    // Kept across World::LoadScene. Only meaningful on a root: a child goes
    // with its root, so setting it on a child logs a warning.
    void SetPersistent(bool persistent);
    bool Persistent() const { return persistent_; }

    Object* Parent() const { return parent_; }
    // Moves under `parent` (null: becomes a root) as its last child. With
    // world_position_stays the pivot keeps its world position (scale and
    // rotation are not compensated). Refuses, with an error, to move under
    // itself or a descendant.
    void SetParent(Object* parent, bool world_position_stays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Object* Child(int index) const;
    int SiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Object* ancestor) const;
    // A descendant by slash-separated names ("main_canvas/title/moves_label");
    // the first child with each name wins. Null when any step is missing.
    Object* Find(std::string_view path) const;

    RectTransform& Rect() { return rect_; }
    const RectTransform& Rect() const { return rect_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    // The first live (not destroying) component of type T or a subclass.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (T* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        CollectComponents(out);
        return out;
    }
    // Self first, then descendants depth-first; inactive objects are skipped
    // unless include_inactive.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(include_inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, include_inactive);
        return out;
    }
    // Self first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* ComponentAt(int index) const;

private:
    friend class World;
    friend class Component;

    Object(World* world, std::string_view name);

    void AttachComponent(std::unique_ptr<Component> component);
    // Brings one component's Awake/OnEnable/OnDisable in line with the
    // current active state.
    void SyncComponent(Component& component);
    // Recomputes active-in-hierarchy and walks the subtree when it changed.
    // force_inactive: the subtree is being destroyed.
    void PropagateActive(bool force_inactive = false);
    void SendDestroy();
    void MarkDestroying();
    void ApplySetParent(Object* parent, bool world_position_stays);
    void ApplySiblingIndex(int index);

    template <class T>
    void CollectComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        CollectComponents(out);
        for (const auto& child : children_) child->CollectInChildren(out, include_inactive);
    }

    World* world_;
    std::string name_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    int instance_id_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
};

// A fresh process-wide instance id (objects and components share the counter).
int NextInstanceId();

}  // namespace engine
