#pragma once
// Pointer input for the UI: raycasters per canvas, handler interfaces, and
// the EventSystem that routes presses, clicks, drags and scrolls.
//
// Routing: a press goes to the topmost raycast hit; each kind of event is
// delivered to the nearest object at or above the hit that has a component
// implementing that handler (a label inside a button lets the button take
// the click). Movement beyond drag_threshold pixels turns a press into a
// drag: begin drag / drag / end drag go to the drag handler, drop to the
// handler under the release, and the click is cancelled. One pointer at a
// time: while one is down, events of other pointer ids are ignored
// (multi-touch off).
//
// All positions are screen pixels with y up.

#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Object;
class World;
class UiSystem;

// Switches raycasting for its canvas.
class GraphicRaycaster : public Component {};

struct PointerEventData {
    int pointer_id = 0;
    Vec2 position;        // now
    Vec2 delta;           // since the last event
    Vec2 press_position;  // where the press began
    Vec2 scroll_delta;    // scroll events only
    bool dragging = false;
    bool eligible_for_click = false;
    int click_count = 0;
    Handle<Object> press_target;    // object whose handler took the press
    Handle<Object> drag_target;     // object whose handler takes the drag
    Handle<Object> raycast_target;  // topmost hit under the pointer now
    bool used = false;              // a handler may mark the event as taken
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

// The first object at or above `from` with an enabled component of handler
// type H (null when none).
template <class H>
Object* FindHandlerObject(Object* from);
template <class H>
void ExecuteOn(Object* object, void (H::*method)(PointerEventData&), PointerEventData& data);

struct UiPointerInput {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    Vec2 position;  // screen pixels, y up
    int pointer_id = 0;
};

class EventSystem {
public:
    explicit EventSystem(UiSystem& ui) : ui_(ui) {}

    float drag_threshold = 10;  // pixels
    bool enabled = true;

    // Handles one frame's pointer events in order.
    void Process(World& world, std::span<const UiPointerInput> events);
    void ProcessScroll(World& world, Vec2 position, Vec2 delta);
    // Topmost hit object at a point (null when nothing is there).
    Object* ObjectUnder(World& world, Vec2 position);
    bool IsPointerDown() const { return pressed_; }
    const PointerEventData& CurrentPointer() const { return data_; }

    static EventSystem* Current();
    static void SetCurrent(EventSystem* system);

private:
    void Down(World& world, const UiPointerInput& e);
    void Move(World& world, const UiPointerInput& e);
    void Up(World& world, const UiPointerInput& e);
    void UpdateHover(Object* now);

    UiSystem& ui_;
    PointerEventData data_;
    bool pressed_ = false;
    Handle<Object> hovered_;
    Handle<Object> click_target_;
};

template <class H>
Object* FindHandlerObject(Object* from) {
    for (Object* o = from; o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) continue;
        for (int i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (c && c->IsActiveAndEnabled() && !c->IsDestroying() && dynamic_cast<H*>(c)) return o;
        }
    }
    return nullptr;
}

template <class H>
void ExecuteOn(Object* object, void (H::*method)(PointerEventData&), PointerEventData& data) {
    if (!object) return;
    // Handlers may destroy things; collect handles first and re-check each.
    std::vector<Handle<Component>> targets;
    for (int i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (c && dynamic_cast<H*>(c)) targets.push_back(c->GetHandle());
    }
    for (auto& handle : targets) {
        Component* c = handle.Get();
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        (dynamic_cast<H*>(c)->*method)(data);
    }
}

}  // namespace engine
