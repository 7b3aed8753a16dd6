/*
 * Initialized lists the content's children as pages, and the rest works on that list. A drag
 * records its starting page and position, its end picks a page, and CenterTo slides there with a
 * tween whose completion calls StopMovement, which reports the page. Pages added later are unknown
 * until Initialized runs again.
 */
#include "screens/widgets/scroll_center_rect.h"

#include <algorithm>
#include <limits>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "framework/core/behaviour_script.h"
#include "framework/extensions/transform_extension.h"

namespace {

engine::Routine ListChildrenNextFrame(engine::Handle<ScrollCenterRect> self,
                                      std::function<void(int)> callback) {
    // The handle is read again after the wait, as the component or its content may be gone by
    // then. Until this point the previous callback and page list stay in force.
    co_await engine::NextFrame();
    ScrollCenterRect* scroll = self.Get();
    if (!scroll) co_return;
    engine::Object* content = scroll->content.Get();
    if (!content) co_return;
    scroll->call_back = std::move(callback);
    scroll->child_transforms.clear();
    for (int i = 0; i < content->ChildCount(); ++i) {
        scroll->child_transforms.push_back(content->Child(i)->GetHandle());
    }
}

engine::Vec2 ScreenOrigin(const engine::Object* object) {
    return engine::UiSystem::ScreenMatrixOf(object).TransformPoint({0, 0});
}

}  // namespace

void ScrollCenterRect::Initialized(std::function<void(int)> callback) {
    if (!content.Get()) return;
    // A component cannot host routines; the object gets a plain host, and a
    // second Initialized drops the first one's pending listing.
    auto* host = GetObject()->GetComponent<BehaviourScript>();
    if (!host) host = GetObject()->AddComponent<BehaviourScript>();
    // This stops every routine on the object's BehaviourScript, so no unrelated routine should be
    // hosted there.
    host->StopAllRoutines();
    host->StartRoutine(ListChildrenNextFrame(GetHandle<ScrollCenterRect>(), std::move(callback)));
}

int ScrollCenterRect::CalcCenterIndex() {
    engine::Object* view = viewport.Get() ? viewport.Get() : GetObject();
    const engine::Vec2 centre = ScreenOrigin(view);
    int best = -1;
    float best_distance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < static_cast<int>(child_transforms.size()); ++i) {
        const engine::Object* child = child_transforms[static_cast<std::size_t>(i)].Get();
        // A destroyed page is skipped but keeps its slot, so the indices of the others do not
        // shift.
        if (!child) continue;
        const engine::Vec2 p = ScreenOrigin(child);
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        const float distance = dx * dx + dy * dy;
        // Squared distances order the pages just as real ones would, without a root. The strict
        // comparison keeps the earlier page on a tie.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

void ScrollCenterRect::StopMovement() {
    engine::ScrollRect::StopMovement();
    if (call_back) call_back(CalcCenterIndex());
}

void ScrollCenterRect::OnBeginDrag(engine::PointerEventData& data) {
    engine::ScrollRect::OnBeginDrag(data);
    // Taken before the drag moves the content on, as the reference OnEndDrag compares with.
    start_index = CalcCenterIndex();
    start_horizontalNormalizedPosition = HorizontalNormalizedPosition();
    start_verticalNormalizedPosition = VerticalNormalizedPosition();
    engine::TweenManager::Kill(InstanceId());
}

void ScrollCenterRect::OnEndDrag(engine::PointerEventData& data) {
    engine::ScrollRect::OnEndDrag(data);
    if (child_transforms.empty()) return;
    int index = CalcCenterIndex();
    // Page 2 nearest at both ends of a horizontal drag, with the position gone from 0.50 to 0.53,
    // gives page 3. Past the first or last page, CenterTo clamps the index.
    if (index == start_index) {
        const bool grew = horizontal
                              ? HorizontalNormalizedPosition() > start_horizontalNormalizedPosition
                              : VerticalNormalizedPosition() > start_verticalNormalizedPosition;
        index += grew ? 1 : -1;
    }
    CenterTo(index);
}

void ScrollCenterRect::CenterTo(int index) {
    if (child_transforms.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(child_transforms.size()) - 1);
    engine::Object* page = child_transforms[static_cast<std::size_t>(index)].Get();
    if (!page) return;
    // An earlier slide would go on writing the position alongside the new one. The instance id set
    // on the tween below is what lets this call and OnBeginDrag find it.
    engine::TweenManager::Kill(InstanceId());
    engine::Handle<ScrollCenterRect> self = GetHandle<ScrollCenterRect>();
    // The coasting would fight the tween; the page is reached by the tween alone.
    engine::ScrollRect::StopMovement();
    engine::Tween tween =
        Halcyra::Extensions::TransformExtension::CenterToSelected(page, kCenterDuration);
    if (!tween) return;
    // The unqualified StopMovement is this class's own, so the callback fires when the slide ends;
    // the qualified base call above stops the coasting without reporting a page.
    tween.SetId(InstanceId()).OnComplete([self] {
        if (ScrollCenterRect* scroll = self.Get()) scroll->StopMovement();
    });
}
