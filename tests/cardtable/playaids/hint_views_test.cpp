// The hint views drawn headless with the shipped card art, saved as PNGs for
// people to look at: the ghost run mid-flight and the idle arrow.
#include <gtest/gtest.h>

#include <filesystem>

#include "../controller/board_fixture.h"
#include "../controller/shipped_table.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/hint_system.h"
#include "engine/ui/ui_runtime.h"

namespace {

class HintViews : public ::testing::Test {
protected:
    void SetUp() override {
        ui_ = engine::UiRuntime::Attach(f_.app);
        ASSERT_NE(ui_, nullptr);
        std::string missing;
        // A skip here also skips the test body, but TearDown still runs, so UnloadShippedArt is
        // called after a failed load too.
        if (!fixture::LoadShippedArt(missing)) GTEST_SKIP() << "no shipped art: " << missing;
        fixture::PlaceOnFelt(f_.root);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { fixture::UnloadShippedArt(); }
    void Shot(const std::string& name) {
        // One frame of a millisecond draws the present state while hardly moving the animation.
        f_.app.RunFrame(0.001f);
        // A failed assertion leaves only Shot; the calling test goes on.
        ASSERT_TRUE(ui_->GetRenderer().SavePng((dir_ / name).string())) << name;
    }

    BoardFixture f_;
    // Declared after the fixture so that it is destroyed first, while the app it is attached to
    // still exists.
    std::unique_ptr<engine::UiRuntime> ui_;
    const std::filesystem::path dir_ =
        std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots" / "playaids";
};

}  // namespace

TEST_F(HintViews, GhostRunMidFlightAndIdleArrow) {
    auto* hint = f_.root->AddComponent<HintSystem>();
    auto* idle = f_.root->AddComponent<AutoHintSystem>();
    // Negative numbers are face-down cards. The open 7-6 can join the 9-8, which gives the ghost a
    // run of two to carry.
    SolitaireStart record = BoardFixture::Saved({{-3, -4, 9, 8}, {-5, 7, 6}, {12}, {-2, 11}, {10}},
                                                {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, {});
    record.level_tutorial = true;
    f_.StartAndSettle(record);
    hint->StartHint(*f_.board);
    f_.Step(0.5f);
    ASSERT_NE(hint->HintObject(), nullptr);
    Shot("hint_1_ghost_mid_flight.png");
    // Ends the ghost flight first, so the second picture shows the arrow alone.
    f_.board->StopHint();
    f_.board->StartAutoHint();
    f_.Step(3.6f);
    ASSERT_NE(idle->Arrow(), nullptr);
    Shot("hint_2_idle_arrow.png");
}
