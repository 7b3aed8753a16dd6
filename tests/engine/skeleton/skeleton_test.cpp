/*
 * Exercises keyframed skeleton animation from JSON text to posed objects. The fixture parses kRig,
 * gives the data to a SkeletonAnimation on a new object and records each completion as
 * "track:name". Its tests mostly start an animation on a track, step time by hand with Advance,
 * then read the pose back from the bones' Rect and Image; one lets App frames supply the time.
 * Keys are relative to the setup pose: translation is added to it and scale multiplies it. The
 * parsing tests call SkeletonData::Read alone, and the last test builds the same rig through a
 * TemplateLibrary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/templates/template_library.h"
#include "engine/ui/graphic.h"

namespace {

// A two-bone rig: "body" under "root"; "pop" scales the body up and moves
// it, "spin" turns the root; "fade" is a looping alpha pulse.
constexpr const char* kRig = R"({
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 10, "y": 20, "scale": [2, 2],
     "attachment": {"sprite": "dot", "size": [40, 40], "color": "#FF0000"}}],
  "animations": {
    "pop": {"duration": 1, "bones": {"body": {
      "translate": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [100, -50]}],
      "scale": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [1, 1], "curve": "stepped"},
                {"time": 1, "value": 3}]}}},
    "spin": {"duration": 2, "bones": {"root": {
      "rotate": [{"time": 0, "value": 0}, {"time": 2, "value": 90}]}}},
    "fade": {"bones": {"body": {
      "alpha": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0}]}}}}})";

class Skeleton : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        std::string error;
        auto data = engine::SkeletonData::Read(kRig, &error);
        // A fatal failure in SetUp makes gtest skip the test body, so neither the dereference of
        // data below nor a test runs on an empty result.
        ASSERT_TRUE(data) << error;
        object_ = engine::Object::Create("title");
        skeleton_ = object_->AddComponent<engine::SkeletonAnimation>();
        skeleton_->SetSkeletonData(std::make_shared<const engine::SkeletonData>(std::move(*data)),
                                   nullptr);
        // Completions are collected in firing order with their track, so a test can compare both
        // the count and the source in one vector.
        skeleton_->complete.AddListener([this](int track, const std::string& name) {
            completions_.push_back(std::to_string(track) + ":" + name);
        });
    }
    // There is no null check: this relies on the rig having a bone called "body".
    engine::Object* Body() { return skeleton_->FindBone("body")->GetObject(); }
    // The fallback of -1 lies outside the alpha range, so a missing Image fails the numeric checks
    // instead of crashing the test.
    float BodyAlpha() {
        const auto* image = Body()->GetComponent<engine::Image>();
        return image ? image->color.a : -1.0f;
    }

    // As a member, the app exists before SetUp creates the object, and being declared first it is
    // destroyed after the other members.
    engine::App app_{engine::AppOptions::Headless()};
    engine::Object* object_ = nullptr;
    engine::SkeletonAnimation* skeleton_ = nullptr;
    std::vector<std::string> completions_;
};

// Bones become a real object path, root/body, under the owner. The attachment's size lands in
// size_delta and its colour in the Image, although SetUp passes null as the second argument of
// SetSkeletonData.
TEST_F(Skeleton, BuildsBonesAsNamedChildrenAtTheSetupPose) {
    ASSERT_NE(object_->Find("root/body"), nullptr);
    EXPECT_EQ(Body()->Rect().anchored_position.x, 10);
    EXPECT_EQ(Body()->Rect().local_scale.x, 2);
    EXPECT_EQ(skeleton_->FindBone("body")->WorldScaleX(), 2);
    EXPECT_EQ(skeleton_->FindBone("missing"), nullptr);
    const auto* image = Body()->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color.r, 1);
    EXPECT_EQ(Body()->Rect().size_delta.x, 40);
}

struct SampleCase {
    float at;
    float x, y;   // anchored position of the body
    float scale;  // its local scale (setup 2 times the key)
};

// At 0.25 s the translation is a quarter of (100, -50), so the body stands at 10 + 25 = 35 and 20
// - 12.5 = 7.5. The scale key is halfway from 0 to 1, which times the setup scale 2 gives 1. At
// 0.75 s the stepped key still holds 1, hence 2.
TEST_F(Skeleton, ValuesBetweenKeysFollowTheirCurves) {
    ASSERT_TRUE(skeleton_->SetAnimation(0, "pop", false));
    const SampleCase cases[] = {
        {0.0f, 10, 20, 0},       // first key
        {0.25f, 35, 7.5f, 1},    // halfway to the 1x key
        {0.75f, 85, -17.5f, 2},  // a stepped key holds until the next
        {1.0f, 110, -30, 6},     // last key
    };
    // Advance takes a step, not an absolute time, so the difference to the previous case is passed
    // and the cases must stay in ascending order. The first step is zero seconds long and must
    // already show the first key.
    float now = 0;
    for (const SampleCase& c : cases) {
        skeleton_->Advance(c.at - now);
        now = c.at;
        EXPECT_NEAR(Body()->Rect().anchored_position.x, c.x, 1e-3) << c.at;
        EXPECT_NEAR(Body()->Rect().anchored_position.y, c.y, 1e-3) << c.at;
        EXPECT_NEAR(Body()->Rect().local_scale.x, c.scale, 1e-3) << c.at;
        EXPECT_NEAR(skeleton_->FindBone("body")->WorldScaleX(), c.scale, 1e-3) << c.at;
    }
}

// Thirty steps of 0.1 s run about 2 s past the end of "pop". The further steps must neither fire
// complete again nor empty the track, and the body stays at 10 + 100 = 110.
TEST_F(Skeleton, NonLoopingAnimationCompletesOnceAndHoldsItsLastFrame) {
    skeleton_->SetAnimation(0, "pop", false);
    for (int i = 0; i < 30; ++i) skeleton_->Advance(0.1f);
    EXPECT_EQ(completions_, (std::vector<std::string>{"0:pop"}));
    EXPECT_NEAR(Body()->Rect().anchored_position.x, 110, 1e-3);
    EXPECT_EQ(skeleton_->CurrentAnimation(0), "pop");
}

// "fade" gives no duration, so its length comes from the last key, 0.5 s. Alpha falls from 1 to 0
// over that time: 0.125 s into a round it is 1 - 0.125 / 0.5 = 0.75.
TEST_F(Skeleton, LoopWrapsAndTellsEveryRound) {
    skeleton_->SetAnimation(1, "fade", true);
    skeleton_->Advance(0.25f);
    EXPECT_NEAR(BodyAlpha(), 0.5f, 1e-3);
    skeleton_->Advance(0.375f);  // 0.625 s: wrapped to 0.125 s
    EXPECT_NEAR(skeleton_->TrackTime(1), 0.125f, 1e-4);
    EXPECT_NEAR(BodyAlpha(), 0.75f, 1e-3);
    // From 0.125 s another 0.5 s crosses the end once more, which makes the second completion.
    skeleton_->Advance(0.5f);
    EXPECT_EQ(completions_, (std::vector<std::string>{"1:fade", "1:fade"}));
}

TEST_F(Skeleton, SetAnimationReplacesTheTrackAndClearTrackStopsIt) {
    skeleton_->SetAnimation(0, "pop", false);
    skeleton_->Advance(0.9f);
    skeleton_->SetAnimation(0, "spin", false);
    EXPECT_EQ(skeleton_->TrackTime(0), 0);
    // Together 0.9 s and 0.2 s would pass the 1 s end of "pop", so a leftover track would show up
    // as a completion. "spin" turns 45 degrees a second, which gives 9 after 0.2 s.
    skeleton_->Advance(0.2f);
    EXPECT_TRUE(completions_.empty()) << "the replaced animation never completes";
    EXPECT_NEAR(object_->Find("root")->Rect().local_euler.z, 9, 1e-3);
    EXPECT_NEAR(Body()->Rect().anchored_position.x, 10, 1e-3) << "back to the setup pose";
    skeleton_->ClearTrack(0);
    // Five seconds would be enough to finish the 2 s "spin", so the empty completion list shows
    // that the cleared track no longer runs.
    skeleton_->Advance(5);
    EXPECT_EQ(skeleton_->CurrentAnimation(0), "");
    EXPECT_TRUE(completions_.empty());
    // An unknown name is reported by the return value and leaves the empty track empty.
    EXPECT_FALSE(skeleton_->SetAnimation(0, "no_such", true));
    EXPECT_EQ(skeleton_->CurrentAnimation(0), "");
}

// The listener runs inside Advance and replaces the very track being advanced, so Advance has to
// cope with that track changing during the callback. The step ends exactly at the end of "pop", so
// "fade" starts at 0 and reaches alpha 0.5 after 0.25 s.
TEST_F(Skeleton, ListenerMayChainTheNextAnimationOnTheSameTrack) {
    skeleton_->complete.AddListener([this](int track, const std::string& name) {
        if (name == "pop") skeleton_->SetAnimation(track, "fade", true);
    });
    skeleton_->SetAnimation(0, "pop", false);
    skeleton_->Advance(1.0f);
    EXPECT_EQ(skeleton_->CurrentAnimation(0), "fade");
    skeleton_->Advance(0.25f);
    EXPECT_NEAR(BodyAlpha(), 0.5f, 1e-3);
}

// Nothing calls Advance here; ten frames of 0.1 s should bring "spin" to 45 degrees. One frame is
// worth 4.5 degrees, so the tolerance of 3 does not hide a lost frame.
TEST_F(Skeleton, EngineClockDrivesIt) {
    skeleton_->SetAnimation(0, "spin", false);
    for (int i = 0; i < 10; ++i) app_.RunFrame(0.1f);
    EXPECT_NEAR(object_->Find("root")->Rect().local_euler.z, 45, 3);
}

struct RefusedCase {
    const char* name;
    std::string text;
    const char* reason;  // a part of the error
};

class SkeletonRefused : public ::testing::TestWithParam<RefusedCase> {};

// Only a fragment of the message is compared, so its wording may change as long as it still points
// at the fault.
TEST_P(SkeletonRefused, ErrorNamesWhere) {
    std::string error;
    EXPECT_FALSE(engine::SkeletonData::Read(GetParam().text, &error).has_value());
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// A parent must be listed before its child, which "later_parent" breaks. The brackets of
// "deep_nesting" are balanced, so depth is the complaint, and "huge_text" is one byte over the
// limit. Each name becomes part of the test name, so it must be unique and use only ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonRefused,
    ::testing::Values(
        RefusedCase{"not_json", "{", "not JSON"},
        RefusedCase{"no_bones", R"({"bones": []})", "bones"},
        RefusedCase{"later_parent", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
                    "bones[0].parent"},
        RefusedCase{"duplicate_bone", R"({"bones": [{"name": "a"}, {"name": "a"}]})", "second"},
        RefusedCase{"deep_nesting", std::string(40, '[') + std::string(40, ']'), "nested"},
        RefusedCase{"huge_text", std::string(engine::SkeletonData::kMaxTextBytes + 1, ' '),
                    "1 MiB"},
        RefusedCase{"negative_time",
                    R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate":
                       [{"time": -1, "value": 0}]}}}}})",
                    "negative"},
        RefusedCase{"huge_number", R"({"bones": [{"name": "a", "x": 1e300}]})", "finite"},
        RefusedCase{"unknown_curve",
                    R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate":
                       [{"time": 0, "value": 0, "curve": "wobbly"}]}}}}})",
                    "wobbly"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The timeline for "gone" is dropped without failing the read. The other keys arrive as 2 s, 1 s
// and must be sorted, since sampling at 1.5 s expects 15, halfway between 10 and 20.
TEST(SkeletonData, UnknownBoneTimelinesAreSkippedAndKeysSorted) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    auto data = engine::SkeletonData::Read(R"({"bones": [{"name": "a"}], "animations": {"x":
        {"bones": {"gone": {"rotate": [{"time": 0, "value": 1}]},
                   "a": {"rotate": [{"time": 2, "value": 20}, {"time": 1, "value": 10}]}}}}})");
    ASSERT_TRUE(data);
    const auto* x = data->FindAnimation("x");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->bones.size(), 1u);
    EXPECT_EQ(x->duration, 2);
    EXPECT_EQ(x->bones[0].rotate->keys.front().time, 1);
    EXPECT_EQ(x->bones[0].rotate->Sample(1.5f).x, 15);
}

TEST(SkeletonTemplate, TemplateBuildsTheRigAndRefusesABadOne) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::App app(engine::AppOptions::Headless());
    engine::ComponentRegistry registry;
    engine::RegisterEngineComponents(registry);
    engine::RegisterSkeletonComponents(registry);
    engine::TemplateLibrary library(nullptr, &registry);
    // The rig is pasted in as the value of "data", so the text after it has to close the
    // component, the component list, the root and the document.
    const std::string good = std::string(R"({"root": {"name": "fx", "components": [
        {"type": "SkeletonAnimation", "time_scale": 2, "data": )") +
                             kRig + "}]}}";
    engine::Object* fx = library.InstantiateText(good, "fx", nullptr);
    ASSERT_NE(fx, nullptr);
    auto* skeleton = fx->GetComponent<engine::SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->time_scale, 2);
    EXPECT_NE(fx->Find("root/body"), nullptr);
    // Bad skeleton data costs only the rig: the object and its component are made, but the
    // component holds no data and no bone children appear.
    engine::Object* bad = library.InstantiateText(
        R"({"root": {"components": [{"type": "SkeletonAnimation", "data": {"bones": 3}}]}})", "bad",
        nullptr);
    ASSERT_NE(bad, nullptr) << "the object is still made";
    const auto* refused = bad->GetComponent<engine::SkeletonAnimation>();
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->Data());
    EXPECT_EQ(bad->ChildCount(), 0);
}

}  // namespace
