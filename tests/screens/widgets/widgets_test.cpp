/*
 * Exercises a coin counter, a button click sound, a tab panel and a swipe pager on a headless app.
 * The base fixture gives each test fresh game records; the derived ones build a small object tree
 * around one widget. A test then changes a record, presses a button or drags, steps frames of a
 * chosen length, and reads the widget's state. App time moves only with those frames, so durations
 * can be checked by counting them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../../support/temp_folders.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/files/paths.h"
#include "engine/ui/text.h"
#include "screens/device/my_audio_helper.h"
#include "screens/widgets/booster_coins_ui.h"
#include "screens/widgets/button_sound.h"
#include "screens/widgets/panel_complex_button.h"
#include "screens/widgets/scroll_center_rect.h"

namespace {

using ::testing::ElementsAre;

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new test_support::TempFolders("widgets"));

class Widgets : public ::testing::Test {
protected:
    // Assigning a new GameData after the reset starts each test from the default field values.
    void SetUp() override {
        GameData::ResetForTests();
        GameData::Get() = GameData();
    }
    void Step(float delta, int frames) {
        for (int i = 0; i < frames; ++i) app_.RunFrame(delta);
    }
    engine::App app_{engine::AppOptions::Headless()};
};

class CoinLabel : public Widgets {
protected:
    // The balance is set and the label created before the component is added, because the tests
    // read the label straight after this call, before a frame has run.
    BoosterCoinsUI* Make(int balance) {
        GameData::Get().booster_coins = balance;
        engine::Object* root = engine::Object::Create("coins");
        label_ = engine::Object::Create("label", root)->AddComponent<engine::Text>();
        return root->AddComponent<BoosterCoinsUI>();
    }
    engine::Text* label_ = nullptr;
};

TEST_F(CoinLabel, RiseCountsInStepsAndEndsExactlyOnTheBalance) {
    BoosterCoinsUI* coins = Make(0);
    EXPECT_EQ(label_->text, "0");
    GameData::Get().booster_coins = 250;
    std::vector<int> shown;
    // A frame of 1/240 s is shorter than the roughly 12 ms between steps, so no shown number is
    // skipped. The limit of 400 frames ends the loop if the count stalls.
    for (int i = 0; i < 400 && coins->running_booster_coins < 250; ++i) {
        app_.RunFrame(1.0f / 240);
        if (shown.empty() || shown.back() != coins->running_booster_coins) {
            shown.push_back(coins->running_booster_coins);
        }
    }
    // 0, 3, 6, ... 249, then capped at 250: 84 steps.
    ASSERT_EQ(shown.size(), 85u);
    // Leaves out the last gap, which is 1 rather than 3: 83 steps of 3 reach 249, and the cap
    // makes the 84th end on 250.
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], 3);
    EXPECT_EQ(shown.back(), 250);
    // The 84 steps are expected to take about 1.01 s.
    EXPECT_NEAR(engine::Time::TimeSinceStart(), 84.0f / 83.0f, 0.05f);
    EXPECT_EQ(label_->text, "250");
}

// A fall from 1,234,567 to 100 must show within two frames, where a rise of 250 takes about a
// second.
TEST_F(CoinLabel, DropJumpsAndLargeNumbersAreGrouped) {
    BoosterCoinsUI* coins = Make(1234567);
    EXPECT_EQ(label_->text, "1,234,567");
    GameData::Get().booster_coins = 100;
    Step(1.0f / 30, 2);
    EXPECT_EQ(coins->running_booster_coins, 100);
    EXPECT_EQ(label_->text, "100");
}

TEST_F(CoinLabel, NewBalanceMidCountRestartsFromTheShownNumber) {
    BoosterCoinsUI* coins = Make(0);
    GameData::Get().booster_coins = 1000;
    Step(1.0f / 240, 60);  // a quarter of the count
    const int midway = coins->running_booster_coins;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 600);
    // 600 is still above the number shown, so the change is a smaller rise and not a drop, which
    // would jump.
    GameData::Get().booster_coins = 600;
    Step(1.0f / 240, 2);
    EXPECT_GE(coins->running_booster_coins, midway) << "never counts back down to restart";
    // 400 frames are about 1.67 s, more than the second or so a count takes.
    Step(1.0f / 240, 400);
    EXPECT_EQ(coins->running_booster_coins, 600);
}

// Notes the file names given to Play and ignores the other calls. PlayLoop returns null because
// there is no audio source to hand out.
class RecordingPlayer : public SoundPlayer {
public:
    void Play(std::string_view file_name) override { played.emplace_back(file_name); }
    engine::AudioSource* PlayLoop(std::string_view, int) override { return nullptr; }
    void StopSound(std::string_view) override {}
    void StopSounds() override {}
    std::vector<std::string> played;
};

TEST_F(Widgets, ClickSoundOnceAndSilentWhenNotInteractable) {
    auto player = std::make_shared<RecordingPlayer>();
    // The test keeps its own reference so it can read the list after the helper has taken the
    // player.
    MyAudioHelper::SetPlayer(player);
    MyAudioHelper::SetTable({{"button", "button.wav"}});
    struct Case {
        bool has_button;
        bool interactable;
        int sounds;
    };
    // The third case has no Button at all: the sound must still play, so silence comes from a
    // button that is switched off, not from a missing one.
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 1}}) {
        player->played.clear();
        engine::Object* o = engine::Object::Create("ok");
        if (c.has_button) o->AddComponent<engine::Button>()->SetInteractable(c.interactable);
        auto* sound = o->AddComponent<ButtonSound>();
        engine::PointerEventData data;
        sound->OnPointerClick(data);
        // The sounds are counted after a frame has run, so one played late, or a second time,
        // would be counted too.
        app_.RunFrame(1.0f / 30);
        EXPECT_EQ(static_cast<int>(player->played.size()), c.sounds)
            << c.has_button << c.interactable;
    }
    // The player is shared by the whole process, so it is taken out again before other tests run.
    MyAudioHelper::SetPlayer(nullptr);
}

class TabControl : public Widgets {
protected:
    void SetUp() override {
        Widgets::SetUp();
        engine::Object* root = engine::Object::Create("tabs");
        panel_ = root->AddComponent<PanelComplexButton>();
        engine::Object* highlight = engine::Object::Create("highlight", root);
        panel_->rectTransform = highlight->GetHandle();
        // The tabs stand at x = 0, 100 and 200, so the highlight's x tells which entry it marks.
        for (int i = 0; i < 3; ++i) {
            engine::Object* tab = engine::Object::Create("tab" + std::to_string(i), root);
            tab->Rect().SetAnchoredPosition({100.0f * static_cast<float>(i), 0});
            auto* complex = tab->AddComponent<Halcyra::UI::UIs::UIComplex>();
            engine::Object* page = engine::Object::Create("page", tab);
            panel_->complexs.push_back(
                {complex->GetHandle<Halcyra::UI::UIs::UIComplex>(),
                 tab->AddComponent<engine::Button>()->GetHandle<engine::Button>(), tab->GetHandle(),
                 page->GetHandle()});
        }
    }
    // An entry counts as lit when IsDefault is false, hence the negation.
    std::vector<bool> Lit() const {
        std::vector<bool> lit;
        for (const auto& e : panel_->complexs) lit.push_back(!e.complex.Get()->IsDefault);
        return lit;
    }
    // Reads the page's own active flag, not whether its parents are active.
    std::vector<bool> Pages() const {
        std::vector<bool> shown;
        for (const auto& e : panel_->complexs) shown.push_back(e.banding_panel.Get()->ActiveSelf());
        return shown;
    }
    PanelComplexButton* panel_ = nullptr;
};

// Index 7 is outside the three entries, so entry 0 is shown and the highlight stays at x = 0. The
// callback stays silent because nobody clicked.
TEST_F(TabControl, MissingStartIndexShowsTheFirstEntryWithoutReporting) {
    std::vector<int> reported;
    panel_->StartPanelComplexButton(
        7, [&reported](int i) { reported.push_back(i); }, nullptr, nullptr);
    EXPECT_THAT(Lit(), ElementsAre(true, false, false));
    EXPECT_THAT(Pages(), ElementsAre(true, false, false));
    EXPECT_TRUE(reported.empty());
    EXPECT_FLOAT_EQ(panel_->rectTransform.Get()->Rect().anchored_position.x, 0);
}

TEST_F(TabControl, ClickChoosesTheEntryReportsItsIndexAndSlidesTheHighlight) {
    std::vector<int> reported;
    panel_->StartPanelComplexButton(
        1, [&reported](int i) { reported.push_back(i); }, nullptr, nullptr);
    EXPECT_THAT(Lit(), ElementsAre(false, true, false));
    // Checked before a frame has run: the starting entry places the highlight at once, and only a
    // later choice slides it.
    EXPECT_FLOAT_EQ(panel_->rectTransform.Get()->Rect().anchored_position.x, 100);
    panel_->complexs[2].button.Get()->Press();
    // Holds just the clicked index; the starting index 1 was not reported.
    EXPECT_THAT(reported, ElementsAre(2));
    EXPECT_THAT(Lit(), ElementsAre(false, false, true));
    EXPECT_THAT(Pages(), ElementsAre(false, false, true));
    // After 0.1 s the highlight must be between the tabs; the six frames below bring the total to
    // 0.4 s, by which time it has arrived.
    Step(0.05f, 2);
    const float x = panel_->rectTransform.Get()->Rect().anchored_position.x;
    EXPECT_GT(x, 100);
    EXPECT_LT(x, 200);
    Step(0.05f, 6);
    EXPECT_FLOAT_EQ(panel_->rectTransform.Get()->Rect().anchored_position.x, 200);
}

// Four pages of 300 units in a 300-unit viewport.
class Pager : public Widgets {
protected:
    void SetUp() override {
        Widgets::SetUp();
        engine::Object* view = engine::Object::Create("pager");
        view->Rect().SetSizeDelta({300, 200});
        engine::Object* content = engine::Object::Create("content", view);
        // Anchored and pivoted on the left edge, the content shows page 0 at x = 0 and moves left
        // to show later pages.
        content->Rect().SetAnchors({0, 0.5f}, {0, 0.5f});
        content->Rect().SetPivot({0, 0.5f});
        content->Rect().SetSizeDelta({1200, 200});
        for (int i = 0; i < 4; ++i) {
            engine::Object* page = engine::Object::Create("page" + std::to_string(i), content);
            page->Rect().SetAnchors({0, 0.5f}, {0, 0.5f});
            page->Rect().SetSizeDelta({300, 200});
            // Page centres lie at 150, 450, 750 and 1050. The content can travel 1200 - 300 = 900
            // units, so the pages rest at normalized positions 0, 1/3, 2/3 and 1.
            page->Rect().SetAnchoredPosition({150.0f + 300.0f * static_cast<float>(i), 0});
        }
        scroll_ = view->AddComponent<ScrollCenterRect>();
        scroll_->content = content->GetHandle();
        scroll_->vertical = false;
        // Without inertia the content doesn't coast after a drag, so what moves it afterwards is
        // the centring under test.
        scroll_->inertia = false;
        scroll_->movement_type = engine::ScrollRect::MovementType::Clamped;
        scroll_->SetHorizontalNormalizedPosition(0);
        scroll_->Initialized([this](int page) { settled_.push_back(page); });
        Step(1.0f / 30, 2);
    }
    // A short drag that moves the content by `delta` of the normalized range.
    void Flick(float delta) {
        engine::PointerEventData data;
        scroll_->OnBeginDrag(data);
        // What a drag does: the content follows the finger (900 units of travel).
        engine::RectTransform& content = scroll_->content.Get()->Rect();
        // A positive delta moves the content left, towards later pages: 0.05 shifts it by 45
        // units. The position is set between the begin and end calls because the widget judges the
        // drag from them.
        content.SetAnchoredPosition(content.anchored_position - engine::Vec2{900 * delta, 0});
        scroll_->OnEndDrag(data);
        Step(1.0f / 30, 12);  // 0.4 s: the 0.25 s centring is over
    }
    ScrollCenterRect* scroll_ = nullptr;
    std::vector<int> settled_;
};

TEST_F(Pager, ShortFlickTurnsOnePageAndSettlesCentred) {
    ASSERT_EQ(scroll_->child_transforms.size(), 4u);
    EXPECT_EQ(scroll_->CalcCenterIndex(), 0);
    // 45 units is far less than half a page, so page 0 is still nearest; the page turns because of
    // the flick's direction.
    Flick(0.05f);
    EXPECT_THAT(settled_, ElementsAre(1));
    EXPECT_NEAR(scroll_->HorizontalNormalizedPosition(), 1.0f / 3, 1e-3f);
    // Starts from page 1, so the same short move the other way must lead back to page 0.
    Flick(-0.05f);
    EXPECT_THAT(settled_, ElementsAre(1, 0));
    EXPECT_NEAR(scroll_->HorizontalNormalizedPosition(), 0, 1e-3f);
}

TEST_F(Pager, LongDragSettlesOnTheNearestPageAndTheLastPageHolds) {
    // 0.6 of the range is 540 units, nearest to page 2 at 600.
    Flick(0.6f);  // page 2 is nearest: no extra page
    EXPECT_THAT(settled_, ElementsAre(2));
    EXPECT_NEAR(scroll_->HorizontalNormalizedPosition(), 2.0f / 3, 1e-3f);
    // Starts at 600 and adds 270, which gives 870, nearest to page 3 at 900.
    Flick(0.3f);  // clamped at the end: page 3
    // A forward flick at the last page (pulled past the end) stays there.
    scroll_->movement_type = engine::ScrollRect::MovementType::Elastic;
    // Moves the content 18 units past the end, to 918. There is no page 4 to turn to, so page 3 is
    // reported a second time and the position returns to 1.
    Flick(0.02f);
    EXPECT_THAT(settled_, ElementsAre(2, 3, 3));
    EXPECT_NEAR(scroll_->HorizontalNormalizedPosition(), 1, 1e-3f);
}

}  // namespace
