// UI toolkit: placement, scaling, picking, pointer routing, layout and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

// A root canvas with a scaler over a screen of the given size.
Object* MakeCanvas(World& world, UiSystem& ui, const char* name, int order, bool raycaster = true) {
    Object* o = Object::Create(name);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->SetSortingOrder(order);
    o->AddComponent<CanvasScaler>();
    if (raycaster) o->AddComponent<GraphicRaycaster>();
    // Brings the canvas up to date with the screen size. These tests read positions and send input
    // without rendering a frame, so a test that depends on a certain screen size has to set it
    // before calling this helper.
    ui.UpdateCanvases(world);
    return o;
}

// With equal anchors `size` is the box's own size. With anchors apart it is added to the span
// between them, so a width of -20 across a 1080-unit parent gives 1060.
Object* MakeBox(Object* parent, const char* name, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos,
                Vec2 size) {
    Object* o = Object::Create(name, parent);
    o->Rect().SetAnchorMin(amin);
    o->Rect().SetAnchorMax(amax);
    o->Rect().SetPivot(pivot);
    o->Rect().SetAnchoredPosition(pos);
    o->Rect().SetSizeDelta(size);
    return o;
}

// The local rect is measured from the object's pivot, and its x and y are the lowest corner. The
// matrix turns that into pixels with y pointing up, so the result is the bottom-left corner on
// screen.
Vec2 ScreenCorner(Object* o) {
    const Rect r = o->Rect().LocalRect();
    return UiSystem::ScreenMatrixOf(o).TransformPoint({r.x, r.y});
}

// Expand takes the smaller of the two ratios to the default 1080x1920 reference. For 1920x1080
// these are 1.78 and 0.5625, so the factor is 0.5625 and the whole reference area fits on the
// screen.
TEST(CanvasScaler, ExpandKeepsTheReferenceAreaVisible) {
    struct Case {
        float w, h, factor;
    } cases[] = {
        {1080, 1920, 1.0f},     // the design size
        {540, 960, 0.5f},       // same shape, half size
        {1080, 2400, 1.0f},     // taller phone: width decides
        {1920, 1080, 0.5625f},  // landscape: height decides
        {2560, 1440, 0.75f},
    };
    CanvasScaler scaler;
    for (const Case& c : cases) {
        EXPECT_NEAR(scaler.FactorFor(c.w, c.h), c.factor, 1e-5f) << c.w << "x" << c.h;
    }
    // Shrink takes the larger ratio instead, here 1920 / 1080, about 1.78.
    scaler.SetMatchMode(ScreenMatchMode::Shrink);
    EXPECT_NEAR(scaler.FactorFor(1920, 1080), 1920.0f / 1080.0f, 1e-5f);
    // A plain ratio would be 0 for an empty window; the scaler answers 1, so sizes divided by the
    // factor stay finite.
    EXPECT_FLOAT_EQ(scaler.FactorFor(0, 0), 1);  // a minimised window
}

TEST(CanvasPlacement, AnchorsAndPivotsAcrossScreenSizes) {
    // The expected corners follow from anchor, offset and pivot. In the landscape case the box is
    // 400 * 0.5625 = 225 pixels wide and ends at the right edge, so it starts at 1920 - 225 =
    // 1695; its height is 112.5 around the middle at 540, so it starts at 483.75.
    struct Case {
        float screen_w, screen_h;
        Vec2 amin, amax, pivot, pos, size;
        Vec2 corner;  // expected bottom-left corner on screen, pixels
        Vec2 extent;  // expected size on screen, pixels
    } cases[] = {
        // Centred 200x100 box on the design screen.
        {1080,
         1920,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {440, 910},
         {200, 100}},
        // Same box on a half-size screen: everything halves.
        {540,
         960,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {220, 455},
         {100, 50}},
        // Top-left anchored, pivot top-left, 20 in and 30 down.
        {1080, 1920, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 1840}, {100, 50}},
        // Stretched along the bottom with 10-unit margins, 80 high.
        {1080, 1920, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-20, 80}, {10, 0}, {1060, 80}},
        // Landscape: the canvas is 3413 units wide at scale 0.5625.
        {1920,
         1080,
         {1, 0.5f},
         {1, 0.5f},
         {1, 0.5f},
         {0, 0},
         {400, 200},
         {1695, 483.75f},
         {225, 112.5f}},
    };
    for (const Case& c : cases) {
        World world;
        UiSystem ui;
        ui.SetScreenSize(c.screen_w, c.screen_h);
        Object* canvas = MakeCanvas(world, ui, "canvas", 0);
        Object* box = MakeBox(canvas, "box", c.amin, c.amax, c.pivot, c.pos, c.size);
        // Read straight from the object's matrix, with no frame rendered in between: placement
        // must be current as soon as the setters have run.
        const Vec2 corner = ScreenCorner(box);
        const Rect r = box->Rect().LocalRect();
        // The corner opposite to `corner`. Their difference is the size in pixels, with the canvas
        // scale included and the position cancelled out.
        const Vec2 far =
            UiSystem::ScreenMatrixOf(box).TransformPoint({r.x + r.width, r.y + r.height});
        EXPECT_NEAR(corner.x, c.corner.x, 0.01f) << c.screen_w;
        EXPECT_NEAR(corner.y, c.corner.y, 0.01f) << c.screen_w;
        EXPECT_NEAR(far.x - corner.x, c.extent.x, 0.01f) << c.screen_w;
        EXPECT_NEAR(far.y - corner.y, c.extent.y, 0.01f) << c.screen_w;
    }
}

// Picking: two canvases overlap in the middle of the screen.
class PickingTest : public ::testing::Test {
protected:
    // The screen has the reference size, so one canvas unit is one pixel in these tests. Creation
    // order matters: low_top is made after low_panel and therefore lies above it.
    void SetUp() override {
        ui.SetScreenSize(1080, 1920);
        low = MakeCanvas(world, ui, "low", 10);
        high = MakeCanvas(world, ui, "high", 20);
        low_panel = Full(low, "low_panel");
        high_panel = Full(high, "high_panel");
        // Inside the low canvas, a later sibling draws over an earlier one.
        low_top = Full(low, "low_top");
        high_raycaster = high->GetComponent<GraphicRaycaster>();
        high_canvas = high->GetComponent<Canvas>();
        low_top_image = low_top->GetComponent<Image>();
    }
    // A centred 400x400 box covers x from 340 to 740 and y from 760 to 1160 on this screen, so it
    // contains (540, 960) but not (10, 10). The Image makes it a raycast target.
    Object* Full(Object* parent, const char* name) {
        Object* o =
            MakeBox(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        o->AddComponent<Image>();
        return o;
    }
    // Keeps the order of the raycast result, front to back, so comparing the lists checks the
    // sorting as well as the set of objects hit.
    std::vector<std::string> Names(Vec2 at) {
        std::vector<std::string> names;
        for (const RaycastHit& hit : ui.Raycast(world, at)) names.push_back(hit.object->Name());
        return names;
    }
    World world;
    UiSystem ui;
    Object *low, *high, *low_panel, *high_panel, *low_top;
    GraphicRaycaster* high_raycaster = nullptr;
    Canvas* high_canvas = nullptr;
    Image* low_top_image = nullptr;
    // Stays null until a test adds the group, so the other picking tests run on a canvas without
    // one.
    CanvasGroup* low_group = nullptr;
};

TEST_F(PickingTest, HigherSortingOrderWinsThenLaterSiblings) {
    // The canvas with order 20 comes before the one with order 10, whatever the order of their
    // children. Within the low canvas the later sibling comes first.
    EXPECT_EQ(Names({540, 960}), (std::vector<std::string>{"high_panel", "low_top", "low_panel"}));
    EXPECT_TRUE(Names({10, 10}).empty());
}

TEST_F(PickingTest, SwitchedOffRaycasterAndOtherExclusionsAreSkipped) {
    // The changes capture by reference and run later, one per pass, so building this table alters
    // nothing. Moving the high canvas to order 5 puts it below the low canvas's 10, which turns
    // the list round.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    } cases[] = {
        {"raycaster off", [&] { high_raycaster->SetEnabled(false); }, {"low_top", "low_panel"}},
        {"order swapped",
         [&] { high_canvas->SetSortingOrder(5); },
         {"low_top", "low_panel", "high_panel"}},
        {"not a raycast target",
         [&] { low_top_image->raycast_target = false; },
         {"high_panel", "low_panel"}},
        {"group blocks nothing", [&] { low_group->SetBlocksRaycasts(false); }, {"high_panel"}},
        {"inactive object", [&] { high_panel->SetActive(false); }, {"low_top", "low_panel"}},
    };
    for (const Case& c : cases) {
        // Fresh state for each case.
        high_raycaster->SetEnabled(true);
        high_canvas->SetSortingOrder(20);
        low_top_image->raycast_target = true;
        // A second pass must not add a second group. The table's lambda reads this pointer when it
        // is called, so it sees the group although the pointer was still null when the table was
        // built.
        if (!low_group) low_group = low->AddComponent<CanvasGroup>();
        low_group->SetBlocksRaycasts(true);
        high_panel->SetActive(true);
        // Runs after the reset above, so a case sees its own change and nothing left by the one
        // before it.
        c.change();
        EXPECT_EQ(Names({540, 960}), c.expected) << c.what;
    }
}

TEST_F(PickingTest, RectMaskClipsHitsOutsideIt) {
    Object* mask =
        MakeBox(high, "mask", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // The mask has no Image and so is no hit itself; it only limits its children. It spans x from
    // 490 to 590, while `inner` spans 240 to 840.
    mask->AddComponent<RectMask2D>();
    Object* inner =
        MakeBox(mask, "inner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    inner->AddComponent<Image>();
    EXPECT_EQ(Names({540, 960}).front(), "inner");
    // x = 690 lies within both `inner` and high_panel but outside the mask, so the panel behind
    // becomes the front hit.
    EXPECT_EQ(Names({540 + 150, 960}).front(), "high_panel");  // inside inner, outside the mask
}

// Records what a control received.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // One list for all the handlers, so a test compares the order between kinds of event and not
    // just how often they came.
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData&) override { log.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

// Reaching the threshold is enough to drag: 8 pixels still end in a click, 10 do not. The single
// move that crosses it yields both "begin" and "drag", and a drag takes the place of the click,
// with "up" arriving before "end".
TEST(EventSystem, ClickOrDragByThreshold) {
    using K = UiPointerInput::Kind;
    struct Case {
        float move;  // pixels moved before release
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"down", "up", "click"}},
        {8, {"down", "up", "click"}},  // within the 10-pixel threshold: still a tap
        {10, {"down", "begin", "drag", "up", "end"}},
        {40, {"down", "begin", "drag", "up", "end"}},
    };
    for (const Case& c : cases) {
        World world;
        UiSystem ui;
        ui.SetScreenSize(1080, 1920);
        Object* canvas = MakeCanvas(world, ui, "canvas", 0);
        Object* card =
            MakeBox(canvas, "card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
        card->AddComponent<Image>();
        auto* rec = card->AddComponent<Recorder>();
        // A label on top: its hits go to the card's handlers.
        Object* label =
            MakeBox(card, "label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
        label->AddComponent<Image>();
        // A new event system per case, so no press or drag state passes from one case to the next.
        EventSystem events(ui);
        // The last value in an entry is the pointer's id. Even the longest move, 40 pixels, ends
        // on the 300-pixel card, so leaving the control plays no part in these results.
        const UiPointerInput input[] = {{K::Down, {540, 960}, 0},
                                        {K::Move, {540 + c.move, 960}, 0},
                                        {K::Up, {540 + c.move, 960}, 0}};
        events.Process(world, input);
        EXPECT_EQ(rec->log, c.expected) << "moved " << c.move;
    }
}

TEST(EventSystem, SecondPointerIsIgnoredWhileOneIsDown) {
    using K = UiPointerInput::Kind;
    World world;
    UiSystem ui;
    // No screen size is set, so the taps at (540, 960) rely on the default screen having its
    // centre there.
    Object* canvas = MakeCanvas(world, ui, "canvas", 0);
    Object* button_obj =
        MakeBox(canvas, "button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    button_obj->AddComponent<Image>();
    auto* button = button_obj->AddComponent<Button>();
    int clicks = 0;
    button->on_click.AddListener([&] { ++clicks; });
    EventSystem events(ui);
    // Pointer 1 goes down and up inside the press of pointer 0. Its release must neither click nor
    // end the first press, so the one click comes from the last entry.
    const UiPointerInput input[] = {{K::Down, {540, 960}, 0},
                                    {K::Down, {540, 960}, 1},
                                    {K::Up, {540, 960}, 1},
                                    {K::Up, {540, 960}, 0}};
    events.Process(world, input);
    EXPECT_EQ(clicks, 1);
    // Not interactable: no click, and the colour shows the disabled tint.
    button->SetInteractable(false);
    const UiPointerInput tap[] = {{K::Down, {540, 960}, 0}, {K::Up, {540, 960}, 0}};
    events.Process(world, tap);
    EXPECT_EQ(clicks, 1);
    Image* image = button_obj->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    // The tint is kept in a field of its own on the image, which is where the button's state has
    // to show.
    EXPECT_EQ(image->transition_tint, button->colors.disabled);
}

TEST(Toggles, GroupKeepsExactlyOneOn) {
    World world;
    Object* root = Object::Create("root");
    auto* group = root->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        auto* t = Object::Create("t" + std::to_string(i), root)->AddComponent<Toggle>();
        // The starting state is set silently and before the toggle joins the group, so the log is
        // empty until the first real switch.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        t->on_value_changed.AddListener(
            [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    // Switching one on makes the group switch the old one off first, so a listener never sees two
    // on at once: "0-" is logged before "2+".
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    toggles[2]->SetIsOn(false);  // the last one on may not switch off
    EXPECT_TRUE(toggles[2]->IsOn());
    // With this flag set the same call as above succeeds, and the group may end up with none on.
    group->allow_switch_off = true;
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST(LayoutGroups, PlacementIncludingReverseArrangement) {
    struct Case {
        bool vertical;
        bool reverse;
        bool control;
        // Padding gives the first slot at (10, 5). Horizontal slots then step by child width plus
        // spacing, 50 + 10 = 60, and vertical ones by height plus spacing, 40 + 10 = 50.
        std::vector<Vec2> corners;  // top-left corners below the group's top-left, y down
    } cases[] = {
        {false, false, false, {{10, 5}, {70, 5}, {130, 5}}},
        {false, true, false, {{10, 5}, {70, 5}, {130, 5}}},  // same slots, children swapped
        {true, false, false, {{10, 5}, {10, 55}, {10, 105}}},
        {true, true, false, {{10, 5}, {10, 55}, {10, 105}}},
    };
    for (const Case& c : cases) {
        World world;
        Object* root = Object::Create("group");
        root->Rect().SetPivot({0, 1});
        root->Rect().SetSizeDelta({400, 400});
        HorizontalOrVerticalLayoutGroup* g = c.vertical
                                                 ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                                                       root->AddComponent<VerticalLayoutGroup>())
                                                 : root->AddComponent<HorizontalLayoutGroup>();
        g->padding = {10, 0, 5, 0};
        g->spacing = 10;
        // With expansion off, the slots depend on child size, padding and spacing alone, and not
        // on the room left over in the 400x400 group.
        g->child_force_expand_width = g->child_force_expand_height = false;
        g->reverse_arrangement = c.reverse;
        std::vector<Object*> kids;
        for (int i = 0; i < 3; ++i) {
            Object* k = Object::Create("k" + std::to_string(i), root);
            k->Rect().SetSizeDelta({50, 40});
            kids.push_back(k);
        }
        // Made last, so in a reversed layout it would come first and push k2 out of slot 0 if it
        // were counted.
        Object* hidden = Object::Create("hidden", root);  // inactive children take no slot
        hidden->SetActive(false);
        g->LayoutNow();
        for (int i = 0; i < 3; ++i) {
            // Reversing keeps the slots and swaps who sits in them: slot 0 then belongs to k2 and
            // slot 2 to k0.
            Object* k = kids[c.reverse ? 2 - i : i];
            const Rect r = k->Rect().RectInParent();
            // The group's top-left is (0, 0) in its space (pivot top-left).
            EXPECT_NEAR(r.x, c.corners[i].x, 0.01f) << "slot " << i;
            // The parent's y points up from its top edge, so children have negative y. The top
            // edge is r.y + r.height, and negating it gives the distance down.
            EXPECT_NEAR(-(r.y + r.height), c.corners[i].y, 0.01f) << "slot " << i;
        }
    }
}

TEST(LayoutGroups, GridFillsRowsAndFitterSizesContent) {
    World world;
    Object* root = Object::Create("grid");
    root->Rect().SetPivot({0, 1});
    root->Rect().SetSizeDelta({250, 10});
    auto* grid = root->AddComponent<GridLayoutGroup>();
    // Two cells and a gap take 2 * 100 + 10 = 210 of the 250 units; a third would need 320.
    grid->cell_size = {100, 50};
    grid->spacing = {10, 20};
    auto* fitter = root->AddComponent<ContentSizeFitter>();
    fitter->vertical_fit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 5; ++i) Object::Create("c" + std::to_string(i), root);
    // Fitting runs before the layout and replaces the starting height of 10 with the 190 that
    // three rows need.
    fitter->Fit(nullptr);
    grid->LayoutNow();
    // Two columns fit in 250; five cells make three rows.
    EXPECT_FLOAT_EQ(root->Rect().Size().y, 3 * 50 + 2 * 20);
    // The fifth cell opens the third row: x is 0, and its top is two steps of 50 + 20 down, at
    // 140.
    const Rect last = root->Child(4)->Rect().RectInParent();
    EXPECT_FLOAT_EQ(last.x, 0);
    EXPECT_FLOAT_EQ(-(last.y + last.height), 2 * 70);
}

// A 400x400 viewport showing a 400x1000 list pinned at its top.
class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = MakeCanvas(world, ui, "canvas", 0);
        view =
            MakeBox(canvas, "view", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        view->AddComponent<Image>();
        view->AddComponent<RectMask2D>();
        // The anchors stretch the content across the view's top edge and the pivot sits on that
        // edge. An anchored y of 0 therefore shows the top of the list, and 1000 - 400 = 600 shows
        // its bottom.
        content = MakeBox(view, "content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
        scroll = view->AddComponent<ScrollRect>();
        // The scroll rect refers to its content through a handle and not through a raw pointer.
        scroll->content = content->GetHandle();
        scroll->horizontal = false;
    }
    // Presses at the view's centre, moves in two halves and releases. A drag of 300 ends at y =
    // 1260, above the view's top edge at 1160, so it also needs the drag to stay with the control
    // it began on. The cases expect pixels and content units to match, which relies on the default
    // screen giving a scale of 1.
    void Drag(float dy) {
        using K = UiPointerInput::Kind;
        EventSystem events(ui);
        const UiPointerInput input[] = {{K::Down, {540, 960}, 0},
                                        {K::Move, {540, 960 + dy / 2}, 0},
                                        {K::Move, {540, 960 + dy}, 0},
                                        {K::Up, {540, 960 + dy}, 0}};
        events.Process(world, input);
    }
    World world;
    UiSystem ui;
    Object *canvas, *view, *content;
    ScrollRect* scroll;
};

TEST_F(ScrollTest, ClampedStaysInsideAndElasticReturns) {
    struct Case {
        ScrollRect::MovementType type;
        float drag;        // pointer movement, pixels (up moves the content up)
        float while_held;  // content y right after the drag
        float settled;     // after two seconds of ticks
    } cases[] = {
        {ScrollRect::MovementType::Clamped, 300, 300, 300},
        {ScrollRect::MovementType::Clamped, 900, 600, 600},  // stops at the bottom of the list
        {ScrollRect::MovementType::Clamped, -200, 0, 0},     // cannot pull past the top
        {ScrollRect::MovementType::Unrestricted, -200, -200, -200},
    };
    for (const Case& c : cases) {
        // Position and movement are both reset, or the speed of one case could carry on into the
        // ticks of the next.
        content->Rect().SetAnchoredPosition({0, 0});
        scroll->StopMovement();
        scroll->movement_type = c.type;
        // Without inertia the content stops when the finger lifts, so ticks may move it only to
        // bring it back into range.
        scroll->inertia = false;
        Drag(c.drag);
        EXPECT_NEAR(content->Rect().anchored_position.y, c.while_held, 0.5f) << c.drag;
        // 120 ticks of 1/60 second make the two seconds.
        for (int i = 0; i < 120; ++i) scroll->Tick(1.0f / 60);
        EXPECT_NEAR(content->Rect().anchored_position.y, c.settled, 0.5f) << c.drag;
    }
    // Elastic: pulled past the top it follows less than the finger, then springs back.
    content->Rect().SetAnchoredPosition({0, 0});
    // Inertia is still off from the loop above, so the return to 0 comes from the elastic pull
    // alone.
    scroll->movement_type = ScrollRect::MovementType::Elastic;
    Drag(-200);
    const float held = content->Rect().anchored_position.y;
    EXPECT_LT(held, 0);
    EXPECT_GT(held, -200);
    for (int i = 0; i < 120; ++i) scroll->Tick(1.0f / 60);
    EXPECT_NEAR(content->Rect().anchored_position.y, 0, 0.5f);
}

TEST_F(ScrollTest, NormalizedPositionMapsTopToOne) {
    // The value is 1 - y / 600 for this list: 600 gives 0, 300 gives 0.5, and the starting y of 0
    // gives 1. An input of 7 is cut to 1, which is the top again.
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->Rect().anchored_position.y, 600, 0.01f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->Rect().anchored_position.y, 300, 0.01f);
    scroll->SetVerticalNormalizedPosition(7);  // out of range: clamped
    EXPECT_NEAR(content->Rect().anchored_position.y, 0, 0.01f);
}

}  // namespace
}  // namespace engine
