// What ConnectStartup hands the layers around the start-up: the cloud copy's
// short restart, and the resume of game types whose modes are not built yet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cardtable/rules/deal.h"
#include "engine/core/object.h"
#include "framework/scenes/my_scene_manager.h"
#include "progression/modes/my_spider_helper.h"
#include "progression/startup/startup_wiring.h"
#include "screens/layout/orientation_helper.h"
#include "screens/play/play_scene.h"
#include "services/gameservices/game_center_helper.h"
#include "startup_fixture.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

// Keeps the records the modes launch, on a bare scene per game.
class KeptLauncher : public SpiderPlayLauncher {
public:
    std::vector<SolitaireStart> launched;

    BaseScene* StartPlay(SolitaireStart record, Call, Call, Call, GameCall) override {
        launched.push_back(std::move(record));
        return MySceneManager::GetDefault()->Navigation<BaseScene>(
            engine::Object::Create("play_scene"), nullptr, nullptr, MySceneManager::kGrayColor);
    }
    bool StartResurrection(SolitaireBoard*, Answer) override { return false; }
};

class Wiring : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        ConnectStartup();  // over the recording table: only its own entries change
        MySpiderHelper::SetPlayLauncher(launcher_);
    }
    void TearDown() override {
        MySceneManager::DisposeAll();
        Frame();
        MySpiderHelper::SetPlayLauncher(nullptr);
        GameCenterHelper::SetShortRestart(nullptr);
        OrientationHelper::SetJoinPlayScene(nullptr);
        PlayScene::seams() = {};
        StartupTest::TearDown();
    }
    std::shared_ptr<KeptLauncher> launcher_ = std::make_shared<KeptLauncher>();
};

// Taking the cloud copy restarts the game from the replaced record, without
// the boot's services, start ad or a second app object.
TEST_F(Wiring, TheCloudCopyRunsTheShortRestart) {
    GameData::Get().play_number = 4;
    recorder_.hold_loading = false;
    GameCenterHelper::RunShortRestart();
    ASSERT_TRUE(RunUntil("open_next_monthly_activity"));
    const std::vector<std::string> start(recorder_.trace.begin(), recorder_.trace.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"open_loading", "theme_start", "finish_loading",
                                               "start_repair"}));
    EXPECT_FALSE(Traced("create_app_object"));
    EXPECT_FALSE(Traced("show_start_ad"));
}

struct KeptCase {
    const char* name;
    GameType type;
};

class SavedGameOfAnUnbuiltMode : public Wiring, public ::testing::WithParamInterface<KeptCase> {};

// Until their modes exist, a saved daily or event game is played on, not
// dealt over: the same piles come back.
TEST_P(SavedGameOfAnUnbuiltMode, GoesOnAsARandomGame) {
    cardtable::rules::DealRandom random(21);
    const auto deck = cardtable::rules::ShuffledDeck(random);
    SolitaireStart saved;
    saved.LoadNormalLevel(2, std::vector<int>(deck.begin(), deck.end()));
    saved.play_scores = 480;
    saved.play_moves = 12;
    GameData& data = GameData::Get();
    data.gameType = GetParam().type;
    data.string_play_data = saved.ToJsonString();
    MyGameHelper::JoinPlayScene();
    ASSERT_EQ(launcher_->launched.size(), 1u);
    const SolitaireStart& resumed = launcher_->launched.front();
    EXPECT_EQ(resumed.normal_pokers, saved.normal_pokers);
    EXPECT_EQ(resumed.next_hide_pokers, saved.next_hide_pokers);
    EXPECT_EQ(resumed.play_scores, 480);
    EXPECT_EQ(resumed.play_moves, 12);
    EXPECT_EQ(data.gameType, GameType::Random_Game);
    EXPECT_FALSE(data.string_play_data.empty());
}

INSTANTIATE_TEST_SUITE_P(Types, SavedGameOfAnUnbuiltMode,
                         ::testing::Values(KeptCase{"Daily", GameType::Daily_Challenges},
                                           KeptCase{"Monthly", GameType::Monthly_Game}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
