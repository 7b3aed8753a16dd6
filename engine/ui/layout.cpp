/*
 * Measures objects and writes child rects for row, column and grid groups, and sizes an object to
 * its own content. LayoutSizesOf is the shared measuring step: it asks a nested group for its
 * PreferredSize, which measures that group's children in turn, so sizes flow up from the leaves.
 * Arrange then works downwards, turning sizes into slots or cells and handing each child to
 * PlaceChild, the one place where child rects are written. Children are measured at their current
 * rects, so a group should have its final size before it arranges.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Puts a child's rect with its top-left corner at (x, y) below the parent's
// top-left corner (y grows downwards), with the given size.
// A NaN width or height keeps the child's own.
void PlaceChild(Object* child, float x, float y, float w, float h) {
    RectTransform& rt = child->Rect();
    // The size is read before the anchors move, because a child with stretched anchors takes part
    // of its size from the parent. Once both anchors share one point, the size delta is the whole
    // size.
    Vec2 size = rt.Size();
    rt.SetAnchorMin({0, 1});
    rt.SetAnchorMax({0, 1});
    if (!std::isnan(w)) size.x = w;
    if (!std::isnan(h)) size.y = h;
    rt.SetSizeDelta(size);
    // The anchored position locates the pivot, with y growing upwards. For x 10, y 20, size 100 by
    // 40 and a centred pivot this gives (60, -40).
    rt.SetAnchoredPosition({x + rt.pivot.x * size.x, -(y + (1 - rt.pivot.y) * size.y)});
}

// Relies on TextAnchor being numbered row by row in threes, so the remainder picks the column and
// the quotient the row. Value 5 gives k = 2 horizontally (all the free space) and k = 1 vertically
// (half of it). Negative free space gives a negative offset, so centred content overflows equally
// on both sides.
float AlignOffset(TextAnchor anchor, bool horizontal, float free_space) {
    const int i = static_cast<int>(anchor);
    const int k = horizontal ? i % 3 : i / 3;
    return free_space * 0.5f * static_cast<float>(k);
}

}  // namespace

// Later sources override earlier ones: the current rect, then an enabled group or else a text,
// then the values set on an enabled LayoutElement. Without a renderer text can't be measured and
// keeps its current size.
LayoutSizes LayoutSizesOf(Object* object, Renderer* renderer) {
    LayoutSizes s;
    const Vec2 current = object->Rect().Size();
    s.preferred = current;
    s.min = {0, 0};
    if (auto* group = object->GetComponent<LayoutGroup>(); group && group->Enabled()) {
        s.preferred = group->PreferredSize(renderer);
    } else if (auto* text = object->GetComponent<Text>(); text && renderer) {
        // Wrapped text keeps its current width and asks only for the height it needs at that
        // width; unwrapped text passes 0 and reports its own width.
        const float w = text->wrap ? current.x : 0;
        const Vec2 p = text->PreferredSize(*renderer, w, 1);
        s.preferred = {text->wrap ? current.x : p.x, p.y};
    }
    if (auto* e = object->GetComponent<LayoutElement>(); e && e->Enabled()) {
        if (e->min_width >= 0) s.min.x = e->min_width;
        if (e->min_height >= 0) s.min.y = e->min_height;
        if (e->preferred_width >= 0) s.preferred.x = e->preferred_width;
        if (e->preferred_height >= 0) s.preferred.y = e->preferred_height;
        if (e->flexible_width >= 0) s.flexible.x = e->flexible_width;
        if (e->flexible_height >= 0) s.flexible.y = e->flexible_height;
    }
    // The minimum wins over a smaller preference: min 80 with preferred 50 reports 80.
    s.preferred = {std::max(s.preferred.x, s.min.x), std::max(s.preferred.y, s.min.y)};
    return s;
}

// Keeps hierarchy order, which decides the slot or cell a child gets. Only the child's own active
// flag is tested, and a disabled LayoutElement can't take its child out of the layout.
std::vector<Object*> LayoutGroup::LayoutChildren() const {
    std::vector<Object*> out;
    const Object* self = GetObject();
    for (int i = 0; i < self->ChildCount(); ++i) {
        Object* child = self->Child(i);
        if (!child->ActiveSelf() || child->IsDestroying()) continue;
        if (auto* e = child->GetComponent<LayoutElement>(); e && e->Enabled() && e->ignore_layout) {
            continue;
        }
        out.push_back(child);
    }
    return out;
}

// Sums the children along the axis and takes the largest across it. Three children 50 wide with
// spacing 10 and 5 of padding on each side ask for 150 + 20 + 10 = 180.
Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize(Renderer* renderer) {
    const bool horizontal = axis_ == Axis::Horizontal;
    float along = 0, across = 0;
    const auto children = LayoutChildren();
    for (Object* child : children) {
        const Vec2 p = LayoutSizesOf(child, renderer).preferred;
        along += horizontal ? p.x : p.y;
        across = std::max(across, horizontal ? p.y : p.x);
    }
    // The size is unsigned, so the test also keeps an empty group from wrapping around at size() -
    // 1.
    if (children.size() > 1) along += spacing * static_cast<float>(children.size() - 1);
    const float pad_along =
        horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    const float pad_across =
        horizontal ? padding.top + padding.bottom : padding.left + padding.right;
    return horizontal ? Vec2{along + pad_along, across + pad_across}
                      : Vec2{across + pad_across, along + pad_along};
}

// Works in two passes: the first measures every child and totals the sizes, the second places
// them, since no position is known until the free space has been shared out. "Along" is the
// group's own axis and "across" the other one, which lets one routine serve rows and columns.
void HorizontalOrVerticalLayoutGroup::Arrange(Renderer* renderer) {
    dirty_ = false;
    const bool horizontal = axis_ == Axis::Horizontal;
    std::vector<Object*> children = LayoutChildren();
    if (reverse_arrangement) std::reverse(children.begin(), children.end());
    const Vec2 size = Rect().Size();
    const float inner_w = size.x - padding.left - padding.right;
    const float inner_h = size.y - padding.top - padding.bottom;
    const float inner_along = horizontal ? inner_w : inner_h;
    const float inner_across = horizontal ? inner_h : inner_w;
    const bool control_along = horizontal ? control_child_width : control_child_height;
    const bool control_across = horizontal ? control_child_height : control_child_width;
    const bool expand_along = horizontal ? child_force_expand_width : child_force_expand_height;
    const bool expand_across = horizontal ? child_force_expand_height : child_force_expand_width;

    std::vector<float> along_sizes, across_sizes, flex;
    float total = 0, total_flex = 0;
    for (Object* child : children) {
        const LayoutSizes s = LayoutSizesOf(child, renderer);
        const Vec2 current = child->Rect().Size();
        const float a = control_along ? (horizontal ? s.preferred.x : s.preferred.y)
                                      : (horizontal ? current.x : current.y);
        float f = horizontal ? s.flexible.x : s.flexible.y;
        // Force expand only raises the weight to at least 1, so a child with flexible size 3 still
        // gets three times the share of a plain one.
        if (expand_along) f = std::max(f, 1.0f);
        along_sizes.push_back(a);
        flex.push_back(f);
        total_flex += f;
        total += a;
        float c = control_across ? (horizontal ? s.preferred.y : s.preferred.x)
                                 : (horizontal ? current.y : current.x);
        // Stretching across the axis needs control of that side; without it the child keeps its
        // size and is only aligned.
        if (control_across && expand_across) c = inner_across;
        across_sizes.push_back(c);
    }
    if (children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
    float free_space = inner_along - total;
    // Flexible children share the free space when the group sizes them;
    // otherwise expansion only spreads the slots apart.
    std::vector<float> slot = along_sizes;
    // With 300 units inside, two children of 50, no spacing and weights 1 and 3, the free 200
    // splits into 50 and 150, giving slots of 100 and 200. When the children already overflow,
    // nothing is shared out and nothing shrinks.
    if (free_space > 0 && total_flex > 0) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            const float extra = free_space * flex[i] / total_flex;
            slot[i] += extra;
            if (control_along) along_sizes[i] += extra;
        }
        // The slots now hold all the free space; leaving it here would make the alignment below
        // shift the whole row a second time.
        free_space = 0;
    }
    // The clamp makes overflowing children start at the leading padding whatever the alignment, so
    // they run out at the far end only.
    float pos = (horizontal ? padding.left : padding.top) +
                AlignOffset(child_alignment, horizontal, std::max(0.0f, free_space));
    for (std::size_t i = 0; i < children.size(); ++i) {
        // This is not clamped: a centred child larger than the group sticks out equally on both
        // sides.
        const float cross_free = inner_across - across_sizes[i];
        const float cross = (horizontal ? padding.top : padding.left) +
                            AlignOffset(child_alignment, !horizontal, cross_free);
        // Inside its slot the child sits by the group's alignment too.
        const float in_slot = AlignOffset(child_alignment, horizontal, slot[i] - along_sizes[i]);
        // NaN tells PlaceChild to leave that side alone, so an axis the group doesn't control is
        // positioned but never resized.
        constexpr float keep = std::numeric_limits<float>::quiet_NaN();
        const float w = horizontal ? (control_along ? along_sizes[i] : keep)
                                   : (control_across ? across_sizes[i] : keep);
        const float h = horizontal ? (control_across ? across_sizes[i] : keep)
                                   : (control_along ? along_sizes[i] : keep);
        if (horizontal) {
            PlaceChild(children[i], pos + in_slot, cross, w, h);
        } else {
            PlaceChild(children[i], cross, pos + in_slot, w, h);
        }
        // Advances by the slot, not by the child's size, so an expanded but uncontrolled child
        // keeps its room.
        pos += slot[i] + spacing;
    }
}

// The fixed modes take one count from the constraint and round the other up: 7 children in 3
// columns need (7 + 2) / 3 = 3 rows.
void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
    const Vec2 size = Rect().Size();
    const int n = std::max(1, constraint_count);
    if (constraint == Constraint::FixedColumnCount) {
        columns = n;
        rows = (count + n - 1) / n;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = n;
        columns = (count + n - 1) / n;
    } else {
        // A row of n cells has only n - 1 gaps, so one extra spacing is added before dividing by
        // cell plus gap. With 320 inside, cells of 100 and gaps of 10, 330 / 110 gives 3 columns.
        // The small tolerance keeps an exact fit from rounding down, and a step of zero or less
        // falls back to one column.
        const float inner = size.x - padding.left - padding.right + spacing.x;
        const float step = cell_size.x + spacing.x;
        columns = step > 0 ? std::max(1, static_cast<int>((inner + 0.001f) / step)) : 1;
        rows = (count + columns - 1) / columns;
    }
    // An empty grid would otherwise have zero rows or columns, which the callers use as divisors
    // and in their gap counts.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
}

Vec2 GridLayoutGroup::PreferredSize(Renderer*) {
    const int count = static_cast<int>(LayoutChildren().size());
    int columns, rows;
    GridShape(count, columns, rows);
    // A flexible grid asks only for the columns it fills: two children where five would fit ask
    // for the width of two.
    if (constraint == Constraint::Flexible) columns = std::min(columns, std::max(count, 1));
    return {padding.left + padding.right + columns * cell_size.x + (columns - 1) * spacing.x,
            padding.top + padding.bottom + rows * cell_size.y + (rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange(Renderer*) {
    dirty_ = false;
    const auto children = LayoutChildren();
    const int count = static_cast<int>(children.size());
    int columns, rows;
    GridShape(count, columns, rows);
    // Alignment works on the block of cells in use, so two children in a five-column grid are
    // centred as a pair.
    const int used_columns = std::min(columns, std::max(count, 1));
    const int used_rows = std::min(rows, std::max(1, (count + columns - 1) / columns));
    const Vec2 size = Rect().Size();
    const float block_w = used_columns * cell_size.x + (used_columns - 1) * spacing.x;
    const float block_h = used_rows * cell_size.y + (used_rows - 1) * spacing.y;
    const float x0 = padding.left + AlignOffset(child_alignment, true,
                                                (size.x - padding.left - padding.right - block_w));
    const float y0 = padding.top + AlignOffset(child_alignment, false,
                                               (size.y - padding.top - padding.bottom - block_h));
    for (int i = 0; i < count; ++i) {
        // With 3 columns and 2 rows, child 4 lands in column 1, row 1 when rows fill first, and in
        // column 2, row 0 when columns do.
        const int col = start_axis_vertical ? i / rows : i % columns;
        const int row = start_axis_vertical ? i % rows : i / columns;
        // Both sizes are passed, so each child is resized to the cell whatever size it had or
        // prefers.
        PlaceChild(children[i], x0 + col * (cell_size.x + spacing.x),
                   y0 + row * (cell_size.y + spacing.y), cell_size.x, cell_size.y);
    }
}

// Measures its own object through the same rules a parent group would use. MinSize gives zero
// unless an enabled LayoutElement sets a minimum, and an unconstrained axis keeps its current
// size.
void ContentSizeFitter::Fit(Renderer* renderer) {
    if (horizontal_fit == FitMode::Unconstrained && vertical_fit == FitMode::Unconstrained) return;
    const LayoutSizes s = LayoutSizesOf(GetObject(), renderer);
    Vec2 size = Rect().Size();
    if (horizontal_fit != FitMode::Unconstrained) {
        size.x = horizontal_fit == FitMode::MinSize ? s.min.x : s.preferred.x;
    }
    if (vertical_fit != FitMode::Unconstrained) {
        size.y = vertical_fit == FitMode::MinSize ? s.min.y : s.preferred.y;
    }
    Rect().SetSize(size);
}

}  // namespace engine
