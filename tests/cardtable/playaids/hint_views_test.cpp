// The hint views drawn headless with the shipped card art, saved as PNGs for
// people to look at: the ghost run mid-flight and the idle arrow.
#include <gtest/gtest.h>

#include <filesystem>

#include "../controller/board_fixture.h"
#include "cardtable/board/poker_art.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/hint_system.h"
#include "engine/assets/bundles.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_runtime.h"
#include "framework/assets/sprite_helper.h"

namespace {

const std::filesystem::path kShipped = std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";

class HintViews : public ::testing::Test {
protected:
    void SetUp() override {
        ui_ = engine::UiRuntime::Attach(f_.app);
        ASSERT_NE(ui_, nullptr);
        for (const char* bundle :
             {"poker_fronts_001.assetbundle", "poker_backgrounds_1.assetbundle",
              "play_backgrounds_1.assetbundle"}) {
            if (!engine::Bundles().LoadFromFile(kShipped / bundle)) {
                GTEST_SKIP() << "no shipped art: " << bundle;
            }
        }
        PokerArt::UseLoadedBundles();
        engine::Object* canvas = engine::Object::Create("play_canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        engine::Object* table = engine::Object::Create("play_background", canvas);
        table->Rect().StretchToParent();
        table->AddComponent<engine::Image>()->sprite =
            Halcyra::Helpers::SpriteHelper::GetSprite("play_backgrounds/1.png");
        f_.root->SetParent(canvas, false);
        f_.root->Rect().StretchToParent();
        f_.root->Rect().local_scale = {1080.0f / 1687.5f, 1080.0f / 1687.5f, 1};
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        engine::TweenManager::Reset();
        PokerArt::Current() = PokerArt();
        Halcyra::Helpers::SpriteHelper::Clear();
        engine::Bundles().UnloadAll(true);
    }
    void Shot(const std::string& name) {
        f_.app.RunFrame(0.001f);
        ASSERT_TRUE(ui_->GetRenderer().SavePng((dir_ / name).string())) << name;
    }

    BoardFixture f_;
    std::unique_ptr<engine::UiRuntime> ui_;
    const std::filesystem::path dir_ =
        std::filesystem::path(VELMORA_BINARY_DIR) / "screenshots" / "playaids";
};

}  // namespace

TEST_F(HintViews, GhostRunMidFlightAndIdleArrow) {
    auto* hint = f_.root->AddComponent<HintSystem>();
    auto* idle = f_.root->AddComponent<AutoHintSystem>();
    SolitaireStart record = BoardFixture::Saved({{-3, -4, 9, 8}, {-5, 7, 6}, {12}, {-2, 11}, {10}},
                                                {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, {});
    record.level_tutorial = true;
    f_.StartAndSettle(record);
    hint->StartHint(*f_.board);
    f_.Step(0.5f);
    ASSERT_NE(hint->HintObject(), nullptr);
    Shot("hint_1_ghost_mid_flight.png");
    f_.board->StopHint();
    f_.board->StartAutoHint();
    f_.Step(3.6f);
    ASSERT_NE(idle->Arrow(), nullptr);
    Shot("hint_2_idle_arrow.png");
}
