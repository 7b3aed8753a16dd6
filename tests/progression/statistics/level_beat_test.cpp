/*
 * Checks the path from a configuration string to the figure on a label: ParseConfig turns text
 * into bands, SetConfigs installs them, GetLevelBeat draws a number from the band that fits a
 * time, and UpdateLevelBeat writes it through the localized format. The bands are static and
 * shared by all tests, so the tests that install some empty them again.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../../framework/assets/bundle_fixture.h"
#include "cardtable/records/game_data.h"
#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/text.h"
#include "fake_platform.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "progression/statistics/level_beat_helper.h"

namespace {

// The largest finite float, which the parser is expected to give for a negative limit.
constexpr float kOpen = std::numeric_limits<float>::max();

struct ParseCase {
    const char* name;
    const char* text;
    std::vector<LevelBeatConfig> bands;
};

// Exact comparison works here because the fractions in the cases, 59.5 and 90.25, have exact
// binary forms.
bool Same(const LevelBeatConfig& a, const LevelBeatConfig& b) {
    return a.start_secords == b.start_secords && a.limit_secords == b.limit_secords &&
           a.start_beat == b.start_beat && a.limit_beat == b.limit_beat;
}

class LevelBeatParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LevelBeatParse, ReadsBandsOfFourFields) {
    const auto bands = LevelBeatHelper::ParseConfig(GetParam().text);
    // Stops the test on a different count, so the loop cannot index past the shorter list.
    ASSERT_EQ(bands.size(), GetParam().bands.size());
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_TRUE(Same(bands[i], GetParam().bands[i])) << "band " << i;
    }
}

// A bad field and a bad band are handled differently. A field that is not wholly a finite number
// becomes 0 and its band stays: 5x gives 0, while 1.5e1 gives 15. A band without exactly four
// fields is dropped and its neighbours are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelBeatParse,
    ::testing::Values(
        ParseCase{"two_bands", "0,180,90,99;180,300,75,90", {{0, 180, 90, 99}, {180, 300, 75, 90}}},
        ParseCase{"negative_limit_is_open_ended", "1200,-1,10,30", {{1200, kOpen, 10, 30}}},
        ParseCase{"bad_fields_read_zero", "abc,60,5x,1.5e1", {{0, 60, 0, 15}}},
        ParseCase{"three_field_band_is_skipped", "0,60,90;60,120,50,70", {{60, 120, 50, 70}}},
        ParseCase{"five_field_band_is_skipped", "0,60,90,95,1", {}},
        ParseCase{"spaces_and_decimals", " 0 , 59.5 ,90.25, 99 ", {{0, 59.5f, 90.25f, 99}}},
        ParseCase{"not_finite_reads_zero", "0,inf,nan,50", {{0, 0, 0, 50}}},
        ParseCase{"empty_text_gives_no_band", "", {}},
        ParseCase{"empty_bands_are_skipped", ";;0,10,1,2;", {{0, 10, 1, 2}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct PickCase {
    const char* name;
    float seconds;
    float low, high;  // the band's beats
};

class LevelBeatPick : public ::testing::TestWithParam<PickCase> {
protected:
    void SetUp() override {
        // The last band, 10 to 20 seconds, lies inside the first one and has beats of its own.
        // That tells a first match from the fallback: 15 seconds must give 90 to 99, while -5 fits
        // no band and must give the last one's 0 to 1.
        LevelBeatHelper::SetConfigs(
            LevelBeatHelper::ParseConfig("0,180,90,99;180,300,75,90;300,-1,10,30;10,20,0,1"));
    }
    void TearDown() override { LevelBeatHelper::SetConfigs({}); }
};

TEST_P(LevelBeatPick, DrawsWithinTheBandOfTheTime) {
    // The fixed seed makes the 500 draws the same on each run.
    engine::Random random(17);
    for (int i = 0; i < 500; ++i) {
        const auto beat = LevelBeatHelper::GetLevelBeat(GetParam().seconds, random);
        ASSERT_TRUE(beat.has_value());
        ASSERT_GE(*beat, GetParam().low);
        ASSERT_LE(*beat, GetParam().high);
    }
}

// The limit belongs to the next band: 180 seconds is outside 0 to 180 and draws from 75 to 90.
INSTANTIATE_TEST_SUITE_P(Cases, LevelBeatPick,
                         ::testing::Values(PickCase{"inside_the_first", 100, 90, 99},
                                           PickCase{"at_the_limit_falls_in_the_next", 180, 75, 90},
                                           PickCase{"open_ended", 1e7f, 10, 30},
                                           PickCase{"first_match_wins_over_a_later_overlap", 15, 90,
                                                    99},
                                           PickCase{"below_every_band_takes_the_last", -5, 0, 1}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(LevelBeat, BeyondEveryBandTakesTheLast) {
    LevelBeatHelper::SetConfigs(LevelBeatHelper::ParseConfig("0,60,90,99;60,120,40,50"));
    engine::Random random(3);
    // value() throws when there is no figure, so a missing band fails the test here.
    const float beat = LevelBeatHelper::GetLevelBeat(500, random).value();
    EXPECT_GE(beat, 40);
    EXPECT_LE(beat, 50);
    LevelBeatHelper::SetConfigs({});
}

// The beats are given as 80 then 60, and draws must still fall between 60 and 80. With 2000 draws
// over a width of 20, both outer units should be hit, which rules out a result stuck at one end.
TEST(LevelBeat, ReversedBandStillGivesValuesBetweenItsBeats) {
    LevelBeatHelper::SetConfigs(LevelBeatHelper::ParseConfig("0,-1,80,60"));
    engine::Random random(5);
    // Both start outside the band, so the first draw replaces them.
    float lowest = 100, highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const float beat = LevelBeatHelper::GetLevelBeat(30, random).value();
        lowest = std::min(lowest, beat);
        highest = std::max(highest, beat);
    }
    EXPECT_GE(lowest, 60);
    EXPECT_LE(highest, 80);
    EXPECT_LT(lowest, 61) << "the whole range is reached";
    EXPECT_GT(highest, 79);
    LevelBeatHelper::SetConfigs({});
}

TEST(LevelBeat, NoBandGivesNoFigureAndLeavesTheLabel) {
    LevelBeatHelper::SetConfigs({});
    engine::Random random(1);
    EXPECT_FALSE(LevelBeatHelper::GetLevelBeat(30, random).has_value());
    engine::App app(engine::AppOptions::Headless());
    auto* label = engine::Object::Create("label")->AddComponent<engine::Text>();
    label->SetText("as authored");
    // False tells the caller that nothing was written; the text set before must survive.
    EXPECT_FALSE(LevelBeatHelper::UpdateLevelBeat(30, label));
    EXPECT_EQ(label->text, "as authored");
}

TEST(LevelBeat, ReadsTheRemoteStringOneFrameAfterStart) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    GameData::ResetForTests();
    auto platform = FakePlatform::Install();
    // The middle band has one field and is skipped, so two of the three parts remain.
    platform->remote[LevelBeatHelper::kConfigKey] = "0,60,1,2;bad;60,-1,3,4";
    // One band is installed beforehand, so the empty list seen right after the start proves that
    // the routine cleared it before its first wait.
    LevelBeatHelper::SetConfigs(LevelBeatHelper::ParseConfig("0,1,2,3"));
    engine::App app(engine::AppOptions::Headless());
    auto* host = engine::Object::Create("host")->AddComponent<engine::Behaviour>();
    host->StartRoutine(LevelBeatHelper::StartInitialized());
    EXPECT_TRUE(LevelBeatHelper::level_beat_configs().empty()) << "emptied at once";
    app.RunFrame(0.02f);
    app.RunFrame(0.02f);
    EXPECT_EQ(LevelBeatHelper::level_beat_configs().size(), 2u);
    LevelBeatHelper::SetConfigs({});
    FirebaseHelper::ResetForTests();
}

struct FormatCase {
    const char* name;
    const char* format;
    std::string expected;
};

class LevelBeatFormat : public fixture::BundleFixture,
                        public ::testing::WithParamInterface<FormatCase> {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        engine::Prefs().SetString(Halcyra::Localization::LanguageConfig::kLanguagePreference,
                                  "English");
        // The localization state is static as well; clearing it on both sides keeps one case's
        // table from reaching the next.
        Halcyra::Localization::LocalizationHelper::Clear();
    }
    void TearDown() override {
        Halcyra::Localization::LocalizationHelper::Clear();
        LevelBeatHelper::SetConfigs({});
        BundleFixture::TearDown();
    }
};

TEST_P(LevelBeatFormat, ShowsTheFigureThroughTheLocalizedFormat) {
    engine::Json table = engine::Json::object();
    // Only the format differs between the cases. The language list names the file English, and the
    // table is put under english.json in lower case.
    table["string_level_beat"] = GetParam().format;
    LoadBundle("local.assetbundle",
               {{"assets/builds/local/languages.json",
                 R"({"Configs":[{"Title":"English","FileName":"English"}]})"},
                {"assets/builds/local/localization/normal_regions/english.json", table.dump()}});
    // Both beats are 42, so the random draw can give only one figure and the text can be compared
    // exactly.
    LevelBeatHelper::SetConfigs({{0, kOpen, 42, 42}});
    engine::App app(engine::AppOptions::Headless());
    auto* label = engine::Object::Create("label")->AddComponent<engine::Text>();
    EXPECT_TRUE(LevelBeatHelper::UpdateLevelBeat(30, label));
    EXPECT_EQ(label->text, GetParam().expected);
}

// A format that cannot be filled, through an index without an argument, a lone brace or an unknown
// specifier, is shown as it stands, and UpdateLevelBeat still returns true.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelBeatFormat,
    ::testing::Values(
        FormatCase{"whole_percent", "You beat {0:F0}% of players!", "You beat 42% of players!"},
        FormatCase{"bad_placeholder_shown_literally", "You beat {1}% {", "You beat {1}% {"},
        FormatCase{"unknown_specifier_shown_literally", "{0:Q9}", "{0:Q9}"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
