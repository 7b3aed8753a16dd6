// The play screen drawn headless in both families: a dealt game, the goal
// panel, the get-magic popup, the magic's flight, the mode notice, the hint's
// ghost over the dimmer, the idle arrow and the magic's effect; and a dealt
// game at desktop window sizes, where the cards must be large enough to play.
// The PNGs stay in the build folder (screenshots/play/) for people to look at.
#include <filesystem>
#include <string>

#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/hint_system.h"
#include "framework/scenes/scene_effect.h"
#include "play_fixture.h"

namespace play_test {
namespace {

struct Window {
    const char* family;
    int width;
    int height;
};
void PrintTo(const Window& w, std::ostream* out) {
    *out << w.family << "_" << w.width << "x" << w.height;
}

class PlayScreenshot : public PlayFixture, public ::testing::WithParamInterface<Window> {
protected:
    std::string Family() const override { return GetParam().family; }
    engine::PixelSize WindowSize() const override { return {GetParam().width, GetParam().height}; }

    void Shot(const std::string& name) {
        const fs::path dir = fs::path(VELMORA_BINARY_DIR) / "screenshots" / "play";
        fs::create_directories(dir);
        app_->RunFrame(0.001f);
        const std::string file = Family() + "_" + std::to_string(GetParam().width) + "x" +
                                 std::to_string(GetParam().height) + "_" + name + ".png";
        EXPECT_TRUE(ui_->GetRenderer().SavePng((dir / file).string())) << file;
    }
    // The on-screen width of a card, in pixels.
    float CardPixels() {
        NormalPoker* card = Board()->normal_stacks[0]->current_pokers.back();
        const engine::RectTransform& rect = card->GetObject()->Rect();
        const engine::Vec2 size = rect.Size();
        return (rect.LocalToScreen({size.x / 2, 0}) - rect.LocalToScreen({-size.x / 2, 0}))
            .Length();
    }
};

TEST_P(PlayScreenshot, EveryPieceOfThePlayScreen) {
    GameData::Get().booster_magic = 0;
    StartAndSettle(Deal(11, 2));
    Shot("1_dealt");
    // A few moves in, so the columns show runs and the undo button wakes.
    Click(PlayScene::kHintButton);
    Run(0.6f);
    Shot("2_hint_ghost_and_dimmer");
    Run(3.0f);

    bool earned = true;
    PlayScene::seams().show_reward_video = [&earned](std::function<void(bool)> answer) {
        answer(earned);
    };
    Click(PlayScene::kMagicButton);
    Run(0.6f);
    Shot("3_get_magic_popup");
    Click(Must(Top<ResurrectionScene>(), "popup")->GetObject(), ResurrectionScene::kVideoButton);
    Run(0.95f);
    Shot("4_magic_flight");
    Run(2.0f);
    Click(PlayScene::kMagicButton);
    Run(0.45f);
    Shot("5_magic_effect");
    Run(3.0f);

    GameData::Get().gameType = GameType::Daily_Challenges;
    scene_->application_resume.Invoke();
    Run(1.3f);
    Shot("6_mode_notice");
    Run(5.0f);

    // The offer after a stuck end, with a magic to use.
    GameData::Get().booster_magic = 1;
    auto* offer = Must(MySceneManager::GetDefault()->Popup<ResurrectionScene>(
                           ResurrectionScene::kResurrectionTemplate,
                           Halcyra::ScenesManager::SceneEffects::ScaleFadeInEffect, nullptr,
                           nullptr, MySceneManager::kGrayColor),
                       "offer");
    offer->StartResurrection(Board(), nullptr);
    Run(0.6f);
    Shot("9_stuck_offer");
}

TEST_P(PlayScreenshot, GoalPanelAndIdleArrow) {
    SolitaireStart record = Deal(5, 1);
    record.string_goal = "1,1,0,120,2,0";
    record.auto_hint_system = true;
    StartAndSettle(record);
    Shot("7_goal_panel");
    Run(15.6f, 0.05f);
    auto* idle = Must(dynamic_cast<AutoHintSystem*>(Board()->auto_hint_system), "idle hint");
    EXPECT_NE(idle->Arrow(), nullptr);
    Shot("8_idle_arrow");
}

class DesktopWindow : public PlayScreenshot {};

TEST_P(DesktopWindow, GivesCardsRoomToPlay) {
    StartAndSettle(Deal(3, 4));
    Shot("0_window");
    const float pixels = CardPixels();
    RecordProperty("card_pixels", std::to_string(pixels));
    if (GetParam().width == 1280 && GetParam().height == 720) {
        EXPECT_GE(pixels, 90.0f);
    }
    // Every card stays inside the window.
    for (NormalStack* stack : Board()->normal_stacks) {
        for (NormalPoker* card : stack->current_pokers) {
            const engine::Vec2 p = card->GetObject()->Rect().WorldPosition();
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, static_cast<float>(GetParam().width));
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, static_cast<float>(GetParam().height));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PlayScreenshot,
                         ::testing::Values(Window{"vertical", 720, 1280},
                                           Window{"horizontal", 1280, 720}));
INSTANTIATE_TEST_SUITE_P(Sizes, DesktopWindow,
                         ::testing::Values(Window{"vertical", 720, 1280},
                                           Window{"horizontal", 1280, 720},
                                           Window{"horizontal", 1920, 1080},
                                           Window{"vertical", 400, 700}));

}  // namespace
}  // namespace play_test
