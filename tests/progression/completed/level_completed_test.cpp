// The level-completed screen driven by the manual clock: what it pays at
// once, what each row shows, when each piece appears, the fireworks, the
// leaderboard report, the title animation and the level-beat box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/particles.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_runtime.h"
#include "engine/ui/widgets.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/ui/template_instancer.h"
#include "progression/completed/level_completed_scene.h"
#include "progression/statistics/level_beat_helper.h"
#include "progression/statistics/statistics_helper.h"
#include "screen_test_support.h"

namespace {

using Halcyra::ScenesManager::MySceneManager;

// A file that can't be opened gives an empty string and no error, so a wrong path shows up later,
// when the screen is built from the text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A title rig: "play" lasts 1 s, "idle_henfu" 2 s.
constexpr const char* kTitle = R"({"root": {"name": "title", "components": [
    {"type": "SkeletonAnimation", "data": {"bones": [{"name": "root"},
        {"name": "banner", "parent": "root", "attachment": {"text": "Win",
         "localization_key": "level_completed_title", "size": [100, 40]}}],
     "animations": {"play": {"duration": 1, "bones": {"banner": {"scale":
         [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}},
                    "idle_henfu": {"duration": 2}}}}]}})";

// Opens the real screen prefab on a headless app, with the templates it asks for served from
// strings. SetUp fixes the balance, win count and level-beat table; a test may change these, the
// templates or family_ before calling Open(), then steps the clock with Run() and inspects the
// screen by path through At() and the helpers built on it.
class LevelCompleted : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = PrepareLevelCompletedTest();
        // The reward cases count from this balance: 100 plus a remote reward of 20 must give 120.
        GameData::Get().booster_coins = 100;
        // Set so that the reward test can see the flag being cleared when the screen opens.
        GameData::Get().level_easy = true;
        // This count is what the leaderboard report must carry, as "12@spider_play_win_number".
        GameData::Get().win_number = 12;
        // With an empty table the level-beat box is hidden, so the tests that look at the box rely
        // on this entry.
        LevelBeatHelper::SetConfigs(LevelBeatHelper::ParseConfig("0,-1,80,90"));
        // Read from the source tree, so the object paths used below are checked against the real
        // layout and must change along with it.
        scene_text_ = ReadFile(std::string(VELMORA_SOURCE_DIR) +
                               "/content/screens/vertical/level_completed_scene.prefab");
        templates_["vertical_level_completed.prefab"] = kTitle;
        templates_["horizontal_level_completed.prefab"] = kTitle;
        templates_["reward_fly_coins_ui.prefab"] = R"({"root": {"name": "coin"}})";
        // The object names must begin with "firework_", since Fireworks() finds them by that
        // prefix, and must differ, since the test counts distinct names.
        for (int i = 1; i <= 5; ++i) {
            templates_["effect_firework_" + std::to_string(i) + ".prefab"] =
                R"({"root": {"name": "firework_)" + std::to_string(i) +
                R"(", "components": [{"type": "ParticleEmitter", "looping": true}]}})";
        }
        // Looks at the fixture's fields on each request, so edits to scene_text_ or templates_
        // count from the next load. Returning false reports that the template does not exist.
        Halcyra::UI::TemplateInstancer::SetSource([this](std::string_view name, std::string& text) {
            // Only the end of the name is compared, so the horizontal family is also given the
            // vertical screen text. Other names must match a key of templates_ exactly, ".prefab"
            // included.
            if (name.ends_with("level_completed_scene")) {
                text = scene_text_;
                return true;
            }
            auto it = templates_.find(std::string(name));
            if (it == templates_.end()) return false;
            text = it->second;
            return true;
        });
        // Reads family_ at each call, so a test can switch family after SetUp.
        Halcyra::ScenesManager::OrientationString() = [this] { return family_; };
        // Each report is kept as "score@id", so one string comparison checks both the value and
        // the leaderboard.
        LevelCompletedScene::SetReportScore([this](std::int64_t score, std::string_view id) {
            reports_.push_back(std::to_string(score) + "@" + std::string(id));
        });
        engine::AppOptions options = engine::AppOptions::Headless();
        options.logical_width = 540;
        options.logical_height = 960;
        app_ = std::make_unique<engine::App>(options);
        ui_ = engine::UiRuntime::Attach(*app_);
    }
    // Disposes of the scenes while the app and UI runtime still exist, then drops the runtime
    // before its app. The template source, orientation and report callbacks capture this fixture,
    // so they must be unset before it is destroyed.
    void TearDown() override {
        MySceneManager::DisposeAll();
        ui_.reset();
        app_.reset();
        Halcyra::UI::TemplateInstancer::SetSource(nullptr);
        Halcyra::ScenesManager::OrientationString() = nullptr;
        LevelCompletedScene::SetReportScore(nullptr);
        LevelBeatHelper::SetConfigs({});
        FirebaseHelper::ResetForTests();
        engine::TweenManager::Reset();
    }

    // A win with no record flags set here. The values are chosen for their labels: 611 seconds
    // must read "10:11" and 12345 points "12,345".
    static SolitaireResult Result() {
        SolitaireResult result;
        result.suit_number = 2;
        result.level_completed = true;
        result.play_moves = 143;
        result.play_second = 611;
        result.play_score = 12345;
        return result;
    }

    // The reward is paid and the easy flag cleared during this call, so remote values, configs and
    // templates must be set beforehand. Closing is recorded in closed_with_. Callers assert on the
    // result, because At() and the helpers built on it use scene_ without a null check.
    LevelCompletedScene* Open(GameType type = GameType::Random_Game,
                              SolitaireResult result = Result()) {
        scene_ = LevelCompletedScene::Popup(
            LevelCompletedScene::kTemplate, type, result,
            [this](LevelCompletedScene* scene) { closed_with_.push_back(scene); });
        return scene_;
    }
    // Frames of `delta` until `seconds` of scene time have passed.
    void Run(float seconds, float delta = 0.01f) {
        // The slack stops rounding in the summed time from adding a frame: Run(0.5f) at the
        // default step is 50 frames.
        for (float t = 0; t < seconds - 1e-4f; t += delta) app_->RunFrame(delta);
    }
    // Paths start below the screen's root object. The caller must allow for null when nothing
    // matches.
    engine::Object* At(const std::string& path) const {
        return scene_->GetObject()->Find("main_canvas/root/" + path);
    }
    std::string TextOf(const std::string& path) const {
        engine::Object* o = At(path);
        auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // False both for an inactive object and for a missing one, so a test that expects false must
    // check separately that the object exists.
    bool ActiveOf(const std::string& path) const {
        engine::Object* o = At(path);
        return o && o->ActiveSelf();
    }
    // A missing object gives -1, which can pass neither for hidden (0) nor for fully shown (1).
    float ScaleOf(const std::string& path) const {
        engine::Object* o = At(path);
        return o ? o->Rect().local_scale.x : -1;
    }
    // Looks at the direct children of the scene object, not inside main_canvas, so it relies on
    // the effects being parented there.
    std::vector<engine::Object*> Fireworks() const {
        std::vector<engine::Object*> found;
        engine::Object* root = scene_->GetObject();
        for (int i = 0; i < root->ChildCount(); ++i) {
            if (root->Child(i)->Name().starts_with("firework_")) found.push_back(root->Child(i));
        }
        return found;
    }

    std::unique_ptr<engine::App> app_;
    std::unique_ptr<engine::UiRuntime> ui_;
    std::shared_ptr<FakePlatform> platform_;
    // A copy of the prefab text that a test may edit before Open(), as the missing-row test does.
    std::string scene_text_;
    std::map<std::string, std::string> templates_;
    std::string family_ = "vertical";
    std::vector<std::string> reports_;
    // One entry for each run of the close action, so its size also shows how often the action ran.
    std::vector<LevelCompletedScene*> closed_with_;
    // The screen opened last. The fixture doesn't delete it, and the pointer is stale once the
    // scene stack has been cleared, until Open() sets it again.
    LevelCompletedScene* scene_ = nullptr;
};

// The remote value is text, as the remote config hands it over; the balance counts from the 100
// coins given in SetUp.
struct RewardCase {
    const char* remote;
    int balance;        // after the start
    const char* shown;  // the count-up's end
};

class LevelCompletedReward : public LevelCompleted,
                             public ::testing::WithParamInterface<RewardCase> {};

// The whole reward is in the balance as soon as Open() returns, while the label still says "+0"
// and counts up later. Checking the balance again after four seconds shows that the count-up does
// not pay a second time.
TEST_P(LevelCompletedReward, PaysAndClearsTheEasyFlagAtTheStart) {
    // Must come before Open(), since the payment is made while the screen opens.
    platform_->remote["level_reward"] = GetParam().remote;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(GameData::Get().booster_coins, GetParam().balance);
    EXPECT_FALSE(GameData::Get().level_easy);
    const RecordedEvent* event = platform_->Last("booster_coins");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Int("value"), GetParam().balance);
    EXPECT_EQ(TextOf("reward_booster_coins/label"), "+0");
    Run(4.0f);
    EXPECT_EQ(TextOf("reward_booster_coins/label"), GetParam().shown);
    EXPECT_EQ(GameData::Get().booster_coins, GetParam().balance) << "paid once";
}

// The last case checks the thousands separator as well as the sum: 100 + 1500 = 1600, shown as
// "+1,500".
INSTANTIATE_TEST_SUITE_P(Cases, LevelCompletedReward,
                         ::testing::Values(RewardCase{"20", 120, "+20"}, RewardCase{"0", 100, "+0"},
                                           // A negative remote value takes nothing away.
                                           RewardCase{"-50", 100, "+0"},
                                           RewardCase{"1500", 1600, "+1,500"}));

// Minutes are not folded into hours: 6005 seconds is 100 * 60 + 5 and reads "100:05". A negative
// time reads as zero.
TEST(LevelCompletedTime, LabelsWholeMinutesAndSeconds) {
    const std::pair<int, const char*> cases[] = {{59, "00:59"},    {60, "01:00"}, {3600, "60:00"},
                                                 {6005, "100:05"}, {0, "00:00"},  {-3, "00:00"}};
    for (const auto& [seconds, label] : cases) {
        EXPECT_EQ(LevelCompletedScene::TimeLabel(seconds), label) << seconds;
    }
}

// Pairs a game type with the button label it must ask for: a random game offers a new one, while
// daily and monthly games continue.
struct ModeCase {
    GameType type;
    const char* key;  // no table is loaded, so the label shows the key it asked for
};

class LevelCompletedMode : public LevelCompleted, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LevelCompletedMode, ButtonLabelByMode) {
    ASSERT_NE(Open(GetParam().type), nullptr);
    EXPECT_EQ(TextOf("quit_game_button/label"), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCompletedMode,
    ::testing::Values(ModeCase{GameType::Random_Game, "level_completed_new_game"},
                      ModeCase{GameType::Daily_Challenges, "level_completed_continue"},
                      ModeCase{GameType::Monthly_Game, "level_completed_continue"}));

// The three flags are both the input record flags and the expected visibility of the marks, row by
// row.
struct MarkCase {
    bool second, moves, score;
};

class LevelCompletedMarks : public LevelCompleted,
                            public ::testing::WithParamInterface<MarkCase> {};

// The last row starts to grow at 1.75 s, so by 2.5 s all three rows have been shown and their
// labels and marks can be read.
TEST_P(LevelCompletedMarks, RowsShowTheirValuesAndTheNewBestMarks) {
    SolitaireResult result = Result();
    result.play_second_record = GetParam().second;
    result.play_moves_record = GetParam().moves;
    result.play_score_record = GetParam().score;
    ASSERT_NE(Open(GameType::Random_Game, result), nullptr);
    Run(2.5f);
    EXPECT_EQ(TextOf("default_layouts/play_time/label"), "10:11");
    EXPECT_EQ(TextOf("default_layouts/play_moves/label"), "143");
    EXPECT_EQ(TextOf("default_layouts/play_score/label"), "12,345");
    EXPECT_EQ(ActiveOf("default_layouts/play_time/record"), GetParam().second);
    EXPECT_EQ(ActiveOf("default_layouts/play_moves/record"), GetParam().moves);
    EXPECT_EQ(ActiveOf("default_layouts/play_score/record"), GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelCompletedMarks,
                         ::testing::Values(MarkCase{false, false, false},
                                           MarkCase{true, true, false}, MarkCase{true, true, true},
                                           MarkCase{false, false, true}));

// When each piece starts to grow: (path, seconds after the start).
using Reveal = std::vector<std::pair<std::string, float>>;

TEST_F(LevelCompleted, RevealsOneSecondThenAQuarterSecondPerRow) {
    ASSERT_NE(Open(), nullptr);
    // Everything starts hidden, the reward box one second in.
    EXPECT_EQ(ScaleOf("reward_booster_coins"), 0);
    EXPECT_EQ(ScaleOf("quit_game_button"), 0);
    float now = 0;
    const Reveal reveal = {{"reward_booster_coins", 1.0f},
                           {"default_layouts/play_time", 1.25f},
                           {"default_layouts/play_moves", 1.5f},
                           {"default_layouts/play_score", 1.75f},
                           {"quit_game_button", 2.0f}};
    for (const auto& [path, start] : reveal) {
        Run(start - 0.03f - now);
        now = start - 0.03f;
        EXPECT_EQ(ScaleOf(path), 0) << path << " before " << start;
    }
    // The loop ends at 1.97 s, so this reaches 2.30 s, by which time even the button, started at
    // 2.0 s, must have its full size.
    Run(0.33f);
    for (const auto& [path, start] : reveal) EXPECT_NEAR(ScaleOf(path), 1, 1e-3) << path;
}

TEST_F(LevelCompleted, MissingRowSkipsItsWait) {
    // The same screen without the moves row: the score row follows the time row.
    const std::string moves = "\"name\": \"play_moves\"";
    // Stops the test if the prefab no longer spells the name this way, since the replacement below
    // would have nothing to work on.
    const auto at = scene_text_.find(moves);
    ASSERT_NE(at, std::string::npos);
    // The row stays in the layout under another name, so the screen's lookup by path misses it.
    // Its quarter second must then drop out and bring the later pieces forward.
    scene_text_.replace(at, moves.size(), "\"name\": \"play_moves_gone\"");
    ASSERT_NE(Open(), nullptr);
    // The checks fall at 1.47, 1.74, 1.77 and 2.07 s, just before and well after the two expected
    // starts.
    Run(1.47f);
    EXPECT_EQ(ScaleOf("default_layouts/play_score"), 0);
    // Waits in a row keep their nominal times: the score row pops from 1.5 s
    // and the button from 1.75 s.
    Run(0.27f);
    EXPECT_NEAR(ScaleOf("quit_game_button"), 0, 1e-3) << "the button comes 0.25 s later";
    Run(0.03f);
    EXPECT_NEAR(ScaleOf("default_layouts/play_score"), 1, 1e-3);
    Run(0.3f);
    EXPECT_NEAR(ScaleOf("quit_game_button"), 1, 1e-3);
}

// The first effect is due at 0.5 s: none may exist at 0.47 s, and the points are read at 0.52 s.
// Two more seconds after the fifth then show that no sixth appears and none of the five is
// removed.
TEST_F(LevelCompleted, FiveFireworksHalfASecondApartBelowTheScreen) {
    ASSERT_NE(Open(), nullptr);
    Run(0.47f);
    EXPECT_TRUE(Fireworks().empty());
    Run(0.05f);
    // The points as the routine read them, once the opening pop is over.
    std::vector<engine::Vec2> points;
    float unit = 0;
    for (int i = 1; i <= 5; ++i) {
        engine::Object* point = At("fireworks_point_" + std::to_string(i));
        ASSERT_NE(point, nullptr);
        points.push_back(point->Rect().WorldPosition());
        // World length of one local unit along x, needed to turn the allowed scatter into world
        // distance. The value from the last point is used for all five.
        unit = point->Rect().WorldMatrix().TransformVector({1, 0}).x;
    }
    // Counted midway between two fireworks (0.75 s, 1.25 s, ...).
    Run(0.23f);
    // Taken at 0.75 s; the loop adds counts at 1.25, 1.75, 2.25 and 2.75 s, a quarter second away
    // from the nearest launch.
    std::vector<std::size_t> counts{Fireworks().size()};
    for (int step = 0; step < 4; ++step) {
        Run(0.5f);
        counts.push_back(Fireworks().size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    Run(2.0f);
    const auto fireworks = Fireworks();
    ASSERT_EQ(fireworks.size(), 5u);
    std::set<std::string> names;
    std::set<int> used_points;
    for (engine::Object* firework : fireworks) {
        names.insert(firework->Name());
        EXPECT_FLOAT_EQ(firework->Rect().local_scale.x, 0.6f);
        const auto* emitter = firework->GetComponent<engine::ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        // One step under the screen's own layer, so the effects are drawn behind its panel.
        EXPECT_EQ(emitter->sorting_order, scene_->GetLayer() - 1);
        // Within half a scene unit of one point on each axis.
        const engine::Vec2 at = firework->Rect().WorldPosition();
        for (int i = 0; i < 5; ++i) {
            // Half of kSceneUnit is in local units, so it is scaled to world units first; the
            // extra 0.01 absorbs rounding.
            const float limit = 0.5f * LevelCompletedScene::kSceneUnit * unit + 0.01f;
            if (std::abs(at.x - points[i].x) <= limit && std::abs(at.y - points[i].y) <= limit) {
                // Collects points rather than fireworks, so the final count of five means that
                // every point had at least one effect near it.
                used_points.insert(i);
            }
        }
    }
    EXPECT_EQ(names.size(), 5u) << "each effect once";
    EXPECT_EQ(used_points.size(), 5u) << "each point once";
}

// Nothing may be sent by 0.45 s and exactly one report by 0.55 s. The three further seconds make
// sure it is not repeated.
TEST_F(LevelCompleted, ReportsTheWinCountHalfASecondIn) {
    ASSERT_NE(Open(), nullptr);
    Run(0.45f);
    EXPECT_TRUE(reports_.empty());
    Run(0.1f);
    EXPECT_EQ(reports_, (std::vector<std::string>{"12@spider_play_win_number"}));
    Run(3.0f);
    EXPECT_EQ(reports_.size(), 1u);
}

class LevelCompletedTitle : public LevelCompleted,
                            public ::testing::WithParamInterface<const char*> {};

// The rig's "play" lasts one second, so the switch to "idle_henfu" must fall between the checks at
// 0.9 and 1.1 s. The last check comes about five seconds into the idle, past two full turns of its
// two seconds.
TEST_P(LevelCompletedTitle, PlaysOnceThenIdlesLooping) {
    family_ = GetParam();
    ASSERT_NE(Open(), nullptr);
    engine::Object* title = At("title_background");
    ASSERT_NE(title, nullptr);
    auto* skeleton = title->GetComponentInChildren<engine::SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->CurrentAnimation(0), "play");
    // The path joins the template's root name, "title", with the rig's bones, "root" and "banner",
    // since the skeleton makes an object for each bone.
    engine::Object* banner = title->Find("title/root/banner");
    ASSERT_NE(banner, nullptr);
    const auto* banner_text = banner->GetComponent<engine::Text>();
    ASSERT_NE(banner_text, nullptr);
    // No table is loaded: the authored text stays rather than showing the key.
    EXPECT_EQ(banner_text->text, "Win");
    Run(0.9f);
    EXPECT_EQ(skeleton->CurrentAnimation(0), "play");
    Run(0.2f);
    EXPECT_EQ(skeleton->CurrentAnimation(0), "idle_henfu");
    Run(5.0f);
    EXPECT_EQ(skeleton->CurrentAnimation(0), "idle_henfu");
}

INSTANTIATE_TEST_SUITE_P(Families, LevelCompletedTitle,
                         ::testing::Values("vertical", "horizontal"));

// With the vertical title removed, a skeleton found in the horizontal family can only come from
// that family's own template. Going back to vertical then covers a title that can't be found.
TEST_F(LevelCompleted, TitleFromTheFamilysTemplate) {
    family_ = "horizontal";
    templates_.erase("vertical_level_completed.prefab");
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(At("title_background"), nullptr);
    EXPECT_NE(At("title_background")->GetComponentInChildren<engine::SkeletonAnimation>(), nullptr);
    family_ = "vertical";
    templates_["horizontal_level_completed.prefab"] = R"({"root": {"name": "other"}})";
    // The first screen is cleared before the second opens, so none of the path helpers may be used
    // until Open() has replaced scene_.
    MySceneManager::GetDefault()->Clear(nullptr);
    app_->RunFrame(0.01f);
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(At("title_background"), nullptr);
    EXPECT_EQ(At("title_background")->GetComponentInChildren<engine::SkeletonAnimation>(), nullptr)
        << "no vertical title template: no title, the rest goes on";
    Run(3.5f);
    EXPECT_NEAR(ScaleOf("quit_game_button"), 1, 1e-3);
}

// The icon must be at full size by 0.52 s. The next 60 frames cover 0.6 s of the wobble, in which
// the angle has to rise to its peak and return to zero.
TEST_F(LevelCompleted, LevelBeatShowsTheFigureAndWobblesItsIcon) {
    ASSERT_NE(Open(), nullptr);
    const std::string label = TextOf("level_beat_background/label");
    EXPECT_EQ(label, "string_level_beat") << "the format key, no table being loaded";
    engine::Object* icon = At("level_beat_background/icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Rect().local_scale.x, 0);
    Run(0.52f);
    EXPECT_EQ(icon->Rect().local_scale.x, 1);
    float highest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        app_->RunFrame(0.01f);
        // Keeps the largest angle seen at a frame end. The peak can fall between two frames, hence
        // the half-degree tolerance below.
        highest = std::max(highest, icon->Rect().local_euler.z);
    }
    EXPECT_NEAR(highest, 20, 0.5f) << "turns to 20 degrees";
    EXPECT_NEAR(icon->Rect().local_euler.z, 0, 1e-3) << "and back";
}

TEST_F(LevelCompleted, NoBandHidesTheLevelBeatBox) {
    // Replaces the table from SetUp and must come before Open() to affect this screen.
    LevelBeatHelper::SetConfigs({});
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(ActiveOf("level_beat_background"));
    // ActiveOf() is also false for a missing object, so this shows that the box is there and
    // merely switched off.
    EXPECT_NE(At("level_beat_background"), nullptr);
    Run(3.5f);
    EXPECT_NEAR(ScaleOf("quit_game_button"), 1, 1e-3) << "the rest of the screen goes on";
}

// Ten seconds is well past the last reveal, so a screen that closed by itself would be noticed.
// One press must then run the close action once with this same screen, and leaving the stack is up
// to that action, which here only records the call.
TEST_F(LevelCompleted, ButtonRunsTheCloseActionAndTheScreenStays) {
    ASSERT_NE(Open(), nullptr);
    Run(10.0f);
    EXPECT_EQ(MySceneManager::GetDefault()->GetTopScene(), scene_) << "never closes itself";
    EXPECT_TRUE(closed_with_.empty());
    engine::Object* button_object = At("quit_game_button");
    ASSERT_NE(button_object, nullptr);
    auto* button = button_object->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_EQ(closed_with_, (std::vector<LevelCompletedScene*>{scene_}));
    EXPECT_EQ(MySceneManager::GetDefault()->GetTopScene(), scene_);
}

}  // namespace
