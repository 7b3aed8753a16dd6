/*
 * Checks that a UI tree is rebuilt only after something in it changed. A shared struct builds a
 * small canvas tree, and its counting helper renders frames and returns how far the system's build
 * counter moved. The tests let a first frame settle the tree, make a change, and expect one build
 * however many frames follow. The last test turns to raycasts, which must report the tree as it
 * stands after moves and hiding.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scene_changes.h"
#include "engine/core/world.h"
#include "engine/render/image_pixels.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// A small table: a canvas with a panel, a card image and a label.
struct Table {
    World world;
    UiSystem ui;
    Object* canvas = nullptr;
    Object* card = nullptr;
    Image* card_image = nullptr;
    Text* label = nullptr;
    CanvasGroup* group = nullptr;

    Table() {
        ui.SetScreenSize(540, 960);
        canvas = Object::Create("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<GraphicRaycaster>();
        group = canvas->AddComponent<CanvasGroup>();
        card = Object::Create("card", canvas);
        card->Rect().SetSizeDelta({165, 229});
        card_image = card->AddComponent<Image>();
        Object* label_object = Object::Create("label", canvas);
        label = label_object->AddComponent<Text>();
        label->SetText("Moves 0");
    }
    // Frames built by `frames` calls of RenderFrame.
    std::uint64_t Builds(int frames) {
        // The counter is a running total, so the difference lets one test call this helper several
        // times.
        const std::uint64_t before = ui.FramesBuilt();
        for (int i = 0; i < frames; ++i) ui.RenderFrame(world);
        return ui.FramesBuilt() - before;
    }
};

TEST(StillFrames, AStillTreeBuildsOnceThenNever) {
    Table t;
    EXPECT_EQ(t.Builds(1), 1u) << "the first frame builds";
    EXPECT_EQ(t.Builds(5), 0u);
    EXPECT_FALSE(t.ui.NeedsBuild(t.world));
}

// The name becomes part of the generated test's name, so it must be unique and hold only letters,
// digits or underscores.
struct ChangeCase {
    const char* name;
    std::function<void(Table&)> change;
};

class Changes : public ::testing::TestWithParam<ChangeCase> {};

// Each kind of change is seen by its setter: exactly one build follows, and
// setting the value it already has is no change at all.
TEST_P(Changes, EachChangeYieldsExactlyOneBuild) {
    Table t;
    // The frames rendered here use up the build owed to construction, so the count below belongs
    // to the change alone.
    t.Builds(2);
    GetParam().change(t);
    EXPECT_TRUE(t.ui.NeedsBuild(t.world));
    EXPECT_EQ(t.Builds(4), 1u);
    GetParam().change(t);  // the same value again
    EXPECT_EQ(t.Builds(3), 0u) << "an unchanged value marks nothing";
}

// Built once and shared, so the second run of the Sprite case passes the same pointer and counts
// as no change.
const std::shared_ptr<const Sprite> kFace =
    Sprite::FromImage("face", ImagePixels::Solid(4, 4, 250, 250, 245, 255));

// A case must differ from the table's starting state and end the same when run twice.
// SetAsLastSibling, for example, moves the card past the label the first time and finds it already
// last the second time.
INSTANTIATE_TEST_SUITE_P(
    UiSystem, Changes,
    ::testing::Values(
        ChangeCase{"Transform",
                   [](Table& table) {
                       table.card->Rect().SetAnchoredPosition({40, -12});
                   }},
        ChangeCase{"Rotation", [](Table& table) { table.card->Rect().SetRotationZ(15); }},
        ChangeCase{"Text", [](Table& table) { table.label->SetText("Moves 1"); }},
        ChangeCase{"Colour",
                   [](Table& table) {
                       table.card_image->SetColor({1, 0, 0, 1});
                   }},
        ChangeCase{"Sprite", [](Table& table) { table.card_image->SetSprite(kFace); }},
        ChangeCase{"GroupAlpha", [](Table& table) { table.group->SetAlpha(0.5f); }},
        ChangeCase{"ActiveFlag", [](Table& table) { table.card->SetActive(false); }},
        ChangeCase{"Enabled", [](Table& table) { table.card_image->SetEnabled(false); }},
        ChangeCase{"SiblingOrder", [](Table& table) { table.card->SetAsLastSibling(); }}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(StillFrames, StructuralChangesAndScreenSizeBuildOnce) {
    Table t;
    t.Builds(1);
    Object* extra = Object::Create("extra", t.canvas);
    extra->AddComponent<Image>();
    EXPECT_EQ(t.Builds(3), 1u) << "a new object";
    Object::Destroy(extra);
    // The flush runs before frames are counted, so the single build covers the finished removal.
    t.world.FlushDestroyed();
    EXPECT_EQ(t.Builds(3), 1u) << "a destroyed object";
    t.ui.SetScreenSize(600, 960);
    EXPECT_EQ(t.Builds(3), 1u) << "a resized screen";
}

// Raycasts walk the tree again only after a change; the walk they reuse
// still sees where things are now.
TEST(StillFrames, RaycastsFollowChanges) {
    Table t;
    t.Builds(1);
    const Vec2 centre{270, 480};
    auto hit_card = [&] {
        for (const RaycastHit& hit : t.ui.Raycast(t.world, centre)) {
            if (hit.object == t.card) return true;
        }
        return false;
    };
    EXPECT_TRUE(hit_card());
    EXPECT_TRUE(hit_card());
    // The canvas scale is 0.5 on this screen, so 400 units are 200 pixels, more than the card's
    // width of 82.5 pixels.
    t.card->Rect().SetAnchoredPosition({400, 0});
    EXPECT_FALSE(hit_card()) << "the card moved away";
    t.card->Rect().SetAnchoredPosition({0, 0});
    EXPECT_TRUE(hit_card());
    t.card->SetActive(false);
    EXPECT_FALSE(hit_card()) << "a hidden card is not hit";
}

}  // namespace
}  // namespace engine
