/*
 * Checks where a child rectangle lands when its anchors, pivot, position, size, rotation, scale or
 * parent change. The tests share a fixture that builds a parent and a child, and Google Test makes
 * a fresh one for each test, so no layout carries over. The table-driven part sets all placement
 * inputs and then reads back the rectangle and the world position. The other tests go through the
 * screen and local conversions in both directions, so a mistake in one direction shows up against
 * the other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Uses EXPECT rather than ASSERT, so both axes are reported when both are off. The tolerance of a
// thousandth of a pixel absorbs the float rounding that rotations bring in.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// A 200x100 root whose pivot (its centre) sits at screen (500, 400), so its
// rectangle spans (400, 350)..(600, 450) in Y-up screen pixels.
class RectFixture : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the world exists before the
    // objects are created, the parent exists before it is passed to the child, and both exist
    // before the references below are bound. Reordering these lines breaks that chain.
    World world;
    Object* parent = Object::Create("parent");
    Object* child = Object::Create("child", parent);
    RectTransform& p = parent->Rect();
    RectTransform& c = child->Rect();

    void SetUp() override {
        p.SetAnchoredPosition({500, 400});
        p.SetSizeDelta({200, 100});
    }
};

struct PlacementCase {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    // Measured from the parent's pivot, not from its corner. With the pivot in the centre of a
    // 200x100 parent, the bottom left corner is (-100, -50).
    Rect expected_in_parent;
    // This is the child's pivot on screen, so it moves with the pivot setting. In TopRightCorner
    // the pivot is the child's own top right corner and the answer is (600, 450).
    Vec2 expected_world_position;
};

class Placement : public RectFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, RectInParentAndWorldPosition) {
    const PlacementCase& k = GetParam();
    c.SetAnchors(k.anchor_min, k.anchor_max);
    c.SetPivot(k.pivot);
    c.SetAnchoredPosition(k.anchored_position);
    c.SetSizeDelta(k.size_delta);
    const Rect r = c.RectInParent();
    EXPECT_NEAR(r.x, k.expected_in_parent.x, 1e-3f);
    EXPECT_NEAR(r.y, k.expected_in_parent.y, 1e-3f);
    EXPECT_NEAR(r.width, k.expected_in_parent.width, 1e-3f);
    EXPECT_NEAR(r.height, k.expected_in_parent.height, 1e-3f);
    ExpectNear(c.WorldPosition(), k.expected_world_position, "world position");
}

// Where the anchors differ, the size delta is added to the span between them: in
// StretchedWithMargins the width is 200 - 20 = 180 and the left edge is -90. Where they coincide,
// the delta is the size itself. TopStripe mixes both: the width is 200 + 0, the height is 30, the
// pivot sits 4 below the top edge at 50 - 4 = 46, and the bottom is 46 - 30 = 16.
INSTANTIATE_TEST_SUITE_P(Anchors, Placement,
                         ::testing::Values(PlacementCase{"Centred",
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0.5f, 0.5f},
                                                         {0, 0},
                                                         {20, 10},
                                                         {-10, -5, 20, 10},
                                                         {500, 400}},
                                           PlacementCase{"StretchedWithMargins",
                                                         {0, 0},
                                                         {1, 1},
                                                         {0.5f, 0.5f},
                                                         {0, 0},
                                                         {-20, -10},
                                                         {-90, -45, 180, 90},
                                                         {500, 400}},
                                           PlacementCase{"BottomLeftCorner",
                                                         {0, 0},
                                                         {0, 0},
                                                         {0, 0},
                                                         {5, 5},
                                                         {10, 10},
                                                         {-95, -45, 10, 10},
                                                         {405, 355}},
                                           PlacementCase{"TopRightCorner",
                                                         {1, 1},
                                                         {1, 1},
                                                         {1, 1},
                                                         {0, 0},
                                                         {10, 10},
                                                         {90, 40, 10, 10},
                                                         {600, 450}},
                                           PlacementCase{"TopStripe",
                                                         {0, 1},
                                                         {1, 1},
                                                         {0.5f, 1},
                                                         {0, -4},
                                                         {0, 30},
                                                         {-100, 16, 200, 30},
                                                         {500, 446}}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(RectFixture, CardTurnSqueezesHorizontallyAndEdgeOnIsSafe) {
    c.SetSizeDelta({20, 10});
    // Unturned, the child covers x from 490 to 510, so 507 is a hit. Turned by 60 degrees it
    // covers 495 to 505, which leaves 507 outside and 504 inside.
    EXPECT_TRUE(c.ContainsScreenPoint({507, 400}));
    c.SetLocalEuler({0, 60, 0});  // cos 60 = 0.5: the card is drawn half as wide
    EXPECT_FALSE(c.ContainsScreenPoint({507, 400}));
    EXPECT_TRUE(c.ContainsScreenPoint({504, 400}));
    ExpectNear(c.LocalToScreen({10, 0}), {505, 400}, "turned edge");
    c.SetLocalEuler({0, 90, 0});  // edge-on: nothing to hit, nothing to divide by zero
    EXPECT_FALSE(c.ContainsScreenPoint({500, 400}));
    // Mapping back to local space would divide by the cosine of 90 degrees. No particular answer
    // is required here, only one that is neither infinite nor NaN.
    const Vec2 local = c.ScreenToLocal({510, 400});
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y));
}

TEST_F(RectFixture, ParentRotationScaleAndRoundTrip) {
    p.SetRotationZ(90);
    p.SetLocalScale({2, 2, 1});
    c.SetAnchoredPosition({10, 0});
    // The offset (10, 0) is doubled to (20, 0) by the parent's scale and turned to (0, 20) by its
    // rotation, then added to (500, 400).
    ExpectNear(c.WorldPosition(), {500, 420}, "rotated and scaled by the parent");
    const Vec2 local{3, -7};
    ExpectNear(c.ScreenToLocal(c.LocalToScreen(local)), local, "round trip");
    c.SetWorldPosition({480, 400});
    // The same path backwards: (480, 400) is (-20, 0) from the parent, which turns back to (0, 20)
    // and halves to (0, 10).
    ExpectNear(c.anchored_position, {0, 10}, "set world position under the parent");
    ExpectNear(c.WorldPosition(), {480, 400}, "lands where asked");
}

TEST_F(RectFixture, ReparentKeepsWorldPositionOnlyWhenAsked) {
    c.SetAnchoredPosition({20, 0});
    child->SetParent(nullptr, true);
    ExpectNear(c.WorldPosition(), {520, 400}, "kept");
    child->SetParent(parent, false);
    // With false the numbers stay and their meaning changes: (520, 400) is now an offset from the
    // parent, so the world position becomes (500 + 520, 400 + 400).
    ExpectNear(c.anchored_position, {520, 400}, "local values kept");
    ExpectNear(c.WorldPosition(), {1020, 800}, "moved with the parent");
}

TEST_F(RectFixture, SetSizeUnderStretchedAnchors) {
    c.SetAnchors({0, 0}, {1, 1});
    c.SetSize({150, 60});
    // The anchors already span 200x100, so the stored delta is the wanted size minus that span:
    // 150 - 200 = -50 and 60 - 100 = -40.
    ExpectNear(c.size_delta, {-50, -40}, "size delta");
    ExpectNear(c.Size(), {150, 60}, "size");
}

}  // namespace
}  // namespace engine
