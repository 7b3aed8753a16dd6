#pragma once
// Automatic layout: groups that place their children, elements that state
// their sizes, and a fitter that sizes an object to its content.
//
// The UI system runs every fitter (children first) and then every group
// (parents first) before each walk. Rect fields are plain public data with
// no change notice, so rather than guess what changed, layout is recomputed
// each frame: it is deterministic, so an unchanged screen produces the same
// draw list and the renderer still skips it. MarkDirty() is kept for callers
// that want to force an immediate pass (LayoutNow).
//
// Children are placed from the parent's top-left corner: their anchors are
// set to (0, 1) and their anchored positions computed from their pivots.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/text_cache.h"

namespace engine {

class Renderer;
class Object;

class LayoutElement : public Component {
public:
    bool ignore_layout = false;
    // Negative values mean "not set".
    float min_width = -1, min_height = -1;
    float preferred_width = -1, preferred_height = -1;
    float flexible_width = -1, flexible_height = -1;
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Sizes an object reports to layout (canvas units).
struct LayoutSizes {
    Vec2 min, preferred, flexible;
};
LayoutSizes LayoutSizesOf(Object* object, Renderer* renderer);

class LayoutGroup : public Component {
public:
    Padding padding;
    TextAnchor child_alignment = TextAnchor::UpperLeft;

    virtual void Arrange(Renderer* renderer) = 0;
    virtual Vec2 PreferredSize(Renderer* renderer) = 0;
    void MarkDirty() { dirty_ = true; }
    // Arranges at once (normally the UI system does it before drawing).
    void LayoutNow(Renderer* renderer = nullptr) {
        dirty_ = false;
        Arrange(renderer);
    }

protected:
    // The children that take part (active, not ignoring layout).
    std::vector<Object*> LayoutChildren() const;
    bool dirty_ = true;
};

enum class Axis { Horizontal, Vertical };

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool control_child_width = false, control_child_height = false;
    bool child_force_expand_width = true, child_force_expand_height = true;
    bool reverse_arrangement = false;

    void Arrange(Renderer* renderer) override;
    Vec2 PreferredSize(Renderer* renderer) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(Axis axis) : axis_(axis) {}

private:
    Axis axis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Vertical) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cell_size{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraint_count = 2;
    bool start_axis_vertical = false;  // fill columns first instead of rows

    void Arrange(Renderer* renderer) override;
    Vec2 PreferredSize(Renderer* renderer) override;

private:
    void GridShape(int count, int& columns, int& rows) const;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontal_fit = FitMode::Unconstrained;
    FitMode vertical_fit = FitMode::Unconstrained;

    void Fit(Renderer* renderer);
};

}  // namespace engine
