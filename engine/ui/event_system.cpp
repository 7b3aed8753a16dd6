/*
 * Turns a frame's pointer events into handler calls on UI objects. Process filters the events and
 * passes them to Down, Move or Up, which raycast, refresh the hover chain and then call the
 * nearest handlers. One PointerEventData lives from press to release, and handlers receive it by
 * reference, so what they change in it is seen by the later steps. Objects remembered between
 * events are kept as handles and looked up again at each use, because a handler may destroy them.
 */
#include "engine/ui/event_system.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {
EventSystem* g_current = nullptr;
}

EventSystem* EventSystem::Current() {
    return g_current;
}
void EventSystem::SetCurrent(EventSystem* system) {
    // Only the pointer is stored, so a system that is current must be replaced or cleared here
    // before it is destroyed.
    g_current = system;
}

Object* EventSystem::ObjectUnder(World& world, Vec2 position) {
    const auto hits = ui_.Raycast(world, position);
    return hits.empty() ? nullptr : hits.front().object;
}

void EventSystem::Process(World& world, std::span<const UiPointerInput> events) {
    if (!enabled) return;
    for (const UiPointerInput& e : events) {
        if (pressed_ && e.pointer_id != data_.pointer_id) continue;  // one pointer at a time
        switch (e.kind) {
            case UiPointerInput::Kind::Down:
                // A repeated Down during a press is dropped so that it cannot overwrite the press
                // in progress; an Up without a press is dropped too.
                if (!pressed_) Down(world, e);
                break;
            case UiPointerInput::Kind::Move: Move(world, e); break;
            case UiPointerInput::Kind::Up:
                if (pressed_) Up(world, e);
                break;
        }
    }
}

void EventSystem::UpdateHover(Object* now) {
    Object* before = hovered_.Get();
    if (before == now) return;
    // Exit the old chain up to the common ancestor, enter the new one.
    for (Object* o = before; o; o = o->Parent()) {
        // Moving from one button to its sibling under the same panel exits the first and enters
        // the second, while the panel gets neither call.
        if (now && (now == o || now->IsChildOf(o))) break;
        ExecuteOn<IPointerExitHandler>(o, &IPointerExitHandler::OnPointerExit, data_);
    }
    for (Object* o = now; o; o = o->Parent()) {
        if (before && (before == o || before->IsChildOf(o))) break;
        ExecuteOn<IPointerEnterHandler>(o, &IPointerEnterHandler::OnPointerEnter, data_);
    }
    hovered_ = now ? now->GetHandle() : Handle<Object>();
}

void EventSystem::Down(World& world, const UiPointerInput& e) {
    pressed_ = true;
    data_ = PointerEventData{};
    data_.pointer_id = e.pointer_id;
    data_.position = e.position;
    data_.press_position = e.position;
    data_.eligible_for_click = true;
    Object* hit = ObjectUnder(world, e.position);
    data_.raycast_target = hit ? hit->GetHandle() : Handle<Object>();
    UpdateHover(hit);
    Object* press = FindHandlerObject<IPointerDownHandler>(hit);
    Object* click = FindHandlerObject<IPointerClickHandler>(hit);
    // A click handler without a down handler still owns the press.
    if (!press) press = click;
    // The press target may have only a click handler; ExecuteOn then finds no down handler on it
    // and does nothing.
    data_.press_target = press ? press->GetHandle() : Handle<Object>();
    click_target_ = click ? click->GetHandle() : Handle<Object>();
    ExecuteOn<IPointerDownHandler>(press, &IPointerDownHandler::OnPointerDown, data_);
    Object* drag = FindHandlerObject<IDragHandler>(hit);
    data_.drag_target = drag ? drag->GetHandle() : Handle<Object>();
    ExecuteOn<IInitializePotentialDragHandler>(
        drag, &IInitializePotentialDragHandler::OnInitializePotentialDrag, data_);
}

void EventSystem::Move(World& world, const UiPointerInput& e) {
    data_.delta = e.position - data_.position;
    data_.position = e.position;
    Object* hit = ObjectUnder(world, e.position);
    data_.raycast_target = hit ? hit->GetHandle() : Handle<Object>();
    UpdateHover(hit);
    if (!pressed_) return;
    Object* drag = data_.drag_target.Get();
    // With no drag handler above the press the pointer may travel any distance and the click stays
    // eligible.
    if (!drag) return;
    // The distance runs from the press position, not the last event: at a threshold of 10, two
    // moves of 6 in one direction start the drag on the second, at 12.
    if (!data_.dragging && Vec2::Distance(data_.position, data_.press_position) >= drag_threshold) {
        data_.dragging = true;
        data_.eligible_for_click = false;
        // The begin handler is searched for upward from the drag target, so it may sit on a higher
        // object; if there is none, the drag still goes ahead.
        ExecuteOn<IBeginDragHandler>(FindHandlerObject<IBeginDragHandler>(drag),
                                     &IBeginDragHandler::OnBeginDrag, data_);
        // A press on a control inside a drag area lets go once the drag starts.
        Object* press = data_.press_target.Get();
        if (press && press != drag) {
            ExecuteOn<IPointerUpHandler>(press, &IPointerUpHandler::OnPointerUp, data_);
            // Clearing the target keeps Up from sending this object a second pointer up.
            data_.press_target.Reset();
        }
    }
    if (data_.dragging) ExecuteOn<IDragHandler>(drag, &IDragHandler::OnDrag, data_);
}

void EventSystem::Up(World& world, const UiPointerInput& e) {
    data_.delta = e.position - data_.position;
    data_.position = e.position;
    Object* hit = ObjectUnder(world, e.position);
    data_.raycast_target = hit ? hit->GetHandle() : Handle<Object>();
    Object* press = data_.press_target.Get();
    ExecuteOn<IPointerUpHandler>(press, &IPointerUpHandler::OnPointerUp, data_);
    Object* click = click_target_.Get();
    // Press and release may hit different children, as long as both lead up to the same click
    // handler.
    if (data_.eligible_for_click && click &&
        click == FindHandlerObject<IPointerClickHandler>(hit)) {
        data_.click_count = 1;
        ExecuteOn<IPointerClickHandler>(click, &IPointerClickHandler::OnPointerClick, data_);
    }
    if (data_.dragging) {
        // Drop comes before end drag, and both run while dragging is still true and the drag
        // target is still set.
        ExecuteOn<IDropHandler>(FindHandlerObject<IDropHandler>(hit), &IDropHandler::OnDrop, data_);
        Object* drag = data_.drag_target.Get();
        ExecuteOn<IEndDragHandler>(FindHandlerObject<IEndDragHandler>(drag),
                                   &IEndDragHandler::OnEndDrag, data_);
    }
    pressed_ = false;
    data_.dragging = false;
    click_target_.Reset();
    // A touch leaves nothing hovered once it lifts.
    UpdateHover(nullptr);
}

void EventSystem::ProcessScroll(World& world, Vec2 position, Vec2 delta) {
    if (!enabled) return;
    // Scrolling uses its own event data, so it leaves a press or drag in progress untouched.
    PointerEventData scroll;
    scroll.position = position;
    scroll.scroll_delta = delta;
    Object* hit = ObjectUnder(world, position);
    ExecuteOn<IScrollHandler>(FindHandlerObject<IScrollHandler>(hit), &IScrollHandler::OnScroll,
                              scroll);
}

}  // namespace engine
