#pragma once
// ScrollCenterRect: a paging scroll view. When a drag ends, the page nearest
// the viewport's centre is centred in 0.25 s; a short flick that leaves the
// same page nearest still turns one page in the drag's direction, so a page
// turn never needs a long drag. When the centring ends, call_back hears the
// centred page's index.
//
// The centring runs as a tween with this component's instance id, so a new
// drag stops it where it is.
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/scroll_rect.h"

class ScrollCenterRect : public engine::ScrollRect {
public:
    static constexpr float kCenterDuration = 0.25f;

    std::vector<engine::Handle<engine::Object>> child_transforms;  // the content's pages
    std::function<void(int)> call_back;
    int start_index = 0;
    float start_horizontalNormalizedPosition = 0;
    float start_verticalNormalizedPosition = 0;

    // One frame later (the content may still be filling this frame) keeps
    // the callback and lists the content's children. Nothing without content.
    void Initialized(std::function<void(int)> callback);
    // The page whose origin lies nearest, on screen, to the viewport's
    // origin; the earliest on a tie; -1 with no pages.
    int CalcCenterIndex();

    // The base stop, then call_back(CalcCenterIndex()).
    void StopMovement();
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

    // Centres page `index` (clamped), as at the end of a drag.
    void CenterTo(int index);
};
