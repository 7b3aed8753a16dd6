#pragma once
// Component: a piece of behaviour attached to an Object. The lifecycle order
// (which hook runs when) is written once, in object.h.
//
// Components are created only through Object::AddComponent and owned by
// their object; hold them across frames by Handle, never by raw pointer.

#include "engine/core/handle.h"

namespace engine {

class Object;
class RectTransform;
class World;

class Component : public Tracked {
public:
    Component();
    ~Component() override;

    // The object this component is attached to (never null once added).
    Object* GetObject() const { return object_; }
    RectTransform& Rect() const;

    bool Enabled() const { return enabled_; }
    // Disabling sends OnDisable at once (when it was enabled in an active
    // object); enabling sends OnEnable (and Awake first when it never ran).
    void SetEnabled(bool enabled);
    // Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // Destroy was called on it or on its object; it is gone at the end of the frame.
    bool IsDestroying() const;
    // Unique per process, shared counter with objects.
    int InstanceId() const { return instance_id_; }

    template <class T = Component>
    Handle<T> GetHandle() {
        return Handle<T>(dynamic_cast<T*>(this));
    }

protected:
    // Hooks, each empty by default. See the table in object.h for order.
    //
    // Awake: once, the first time the object is active in the hierarchy
    // (at once in AddComponent for an active object). The object and its
    // other components exist; other objects may not be awake yet.
    virtual void Awake() {}
    // OnEnable: each time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Start: once, before the component's first Update. Every object that was
    // created in the same frame has had its Awake by now.
    virtual void Start() {}
    virtual void Update() {}
    // LateUpdate: after every Update of the frame (follow cameras, layout).
    virtual void LateUpdate() {}
    // OnDisable: when it stops being active and enabled, and before OnDestroy.
    virtual void OnDisable() {}
    // OnDestroy: once, at the end of the frame in which Destroy was called,
    // only for components whose Awake ran. Handles to it still resolve here.
    virtual void OnDestroy() {}
    // The application went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    // The application is quitting; the objects are destroyed after this.
    virtual void OnApplicationQuit() {}

private:
    friend class Object;
    friend class World;

    // Called after OnDisable when the object leaves the active hierarchy or is
    // destroyed (not when only the component is disabled). The routine host
    // ends its routines here.
    virtual void OnLeftHierarchy() {}

    Object* object_ = nullptr;
    int instance_id_;
    bool enabled_ = true;
    bool awake_ = false;              // Awake has run
    bool enable_sent_ = false;        // OnEnable sent, OnDisable not since
    bool started_ = false;            // Start has run
    bool start_queued_ = false;       // waiting in the world's start queue
    bool lifecycle_pending_ = false;  // added during a walk; calls come at its end
    bool destroying_ = false;
};

}  // namespace engine
