// Language choice, region tables with their fallbacks, labels and countdown texts.
#include <optional>
#include <string>
#include <vector>

#include "../assets/bundle_fixture.h"
#include "engine/app/app.h"
#include "engine/base/format.h"
#include "engine/core/object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "framework/localization/language_config.h"
#include "framework/localization/localization_helper.h"
#include "framework/localization/localization_label.h"
#include "framework/localization/time_span_extensions.h"

namespace {

using Halcyra::Localization::LanguageConfig;
using Halcyra::Localization::LanguageItemConfig;
using Halcyra::Localization::LocalizationHelper;

// A saved preference is tried first, then the device language, and English is the last resort. An
// unknown preference does not fall through to the device: "Klingon" on a French device gives
// English, although the list has a French table.
TEST(LanguageChoiceTest, ChooseTable) {
    const LanguageConfig full{
        {{"English", "English"}, {"简体中文", "ChineseSimplified"}, {"Français", "French"}}};
    // French stands first here, so a result of English shows that the fallback looks for English
    // by name and does not simply take the first entry.
    const LanguageConfig no_chinese{{{"Français", "French"}, {"English", "English"}}};
    // With English absent from the list, Choose still answers with the file name "English" instead
    // of offering French.
    const LanguageConfig no_english{{{"Français", "French"}}};
    struct Case {
        const char* name;
        // An absent list is a case of its own, apart from a list that lacks the wanted language;
        // both must still yield a usable file name.
        std::optional<LanguageConfig> list;
        const char* device;
        std::optional<std::string> preference;
        const char* expected_file;
    };
    const std::vector<Case> cases = {
        {"generic Chinese device", full, "Chinese", std::nullopt, "ChineseSimplified"},
        {"Chinese device, no Chinese table", no_chinese, "Chinese", std::nullopt, "English"},
        {"preference wins over device", full, "French", std::string("English"), "English"},
        {"preference picks", full, "English", std::string("French"), "French"},
        {"unknown preference", full, "French", std::string("Klingon"), "English"},
        {"case-sensitive", full, "english", std::nullopt, "English"},
        {"no English entry", no_english, "German", std::nullopt, "English"},
        {"no list at all", std::nullopt, "French", std::nullopt, "English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageConfig::Choose(c.list, c.device, c.preference).FileName, c.expected_file)
            << c.name;
    }
}

// The separator may be "-" or "_", and the region is ignored except for Chinese, where TW or Hant
// gives the traditional name and CN the simplified one. A bare "zh" stays "Chinese", which Choose
// then maps to the ChineseSimplified table. Unmapped and empty locales both read as "Unknown".
TEST(LanguageChoiceTest, DeviceLocaleNames) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"en-US", "English"},
        {"fr_FR", "French"},
        {"zh-TW", "ChineseTraditional"},
        {"zh-Hant-HK", "ChineseTraditional"},
        {"zh-CN", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"pt-BR", "Portuguese"},
        {"nb-NO", "Norwegian"},
        {"xx-YY", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(LanguageConfig::LanguageNameForLocale(locale), name) << locale;
    }
}

// Starts each test with English as the saved language and no cached tables. Bundles are left to
// the tests, so that one can ask for a table before its bundle exists.
class LocalizationTest : public fixture::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        // A preference beats the device language, so this keeps the expected texts independent of
        // the machine that runs the tests.
        engine::Prefs().SetString(LanguageConfig::kLanguagePreference, "English");
        // Tables are cached in static state that outlives a test; without this, a test could be
        // served a table loaded by the one before it.
        LocalizationHelper::Clear();
    }
    void TearDown() override {
        LocalizationHelper::Clear();
        engine::Prefs().DeleteKey(LanguageConfig::kLanguagePreference);
        BundleFixture::TearDown();
    }
    // Covers the different kinds of region: normal_regions in both languages, streak_regions in
    // English only and without CultureInfo, and monthly_regions with text that is not JSON. The
    // list says "English" while the paths say "english.json", so the lookup has to bridge the
    // difference in case.
    void LoadTables() {
        LoadBundle(
            "local.assetbundle",
            {{"assets/builds/local/languages.json",
              R"({"Configs":[{"Title":"English","FileName":"English"},)"
              R"({"Title":"Français","FileName":"French"}]})"},
             {"assets/builds/local/localization/normal_regions/english.json",
              R"({"CultureInfo":"en-GB","hello":"Hello","count":3,)"
              R"("numbers_day_hours":"{0}d {1}h","numbers_day_minutes":"{0}d {1}m",)"
              R"("numbers_day_seconds":"{0}d {1}s"})"},
             {"assets/builds/local/localization/normal_regions/french.json",
              R"({"hello":"Bonjour"})"},
             {"assets/builds/local/localization/streak_regions/english.json",
              R"({"streak":"Streak"})"},
             {"assets/builds/local/localization/monthly_regions/english.json", "{ not json"}});
    }
};

TEST_F(LocalizationTest, GetStringFallbacks) {
    LoadTables();
    const auto table = LocalizationHelper::Get("");  // default region
    struct Case {
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // A present key ignores the fallback. An absent key gives the fallback, or the key itself when
    // the fallback is empty. An empty key gives empty text even with "Hi" as fallback, and the
    // JSON number 3 is read as "3".
    const std::vector<Case> cases = {
        {"hello", "", "Hello"}, {"hello", "Hi", "Hello"}, {"absent", "", "absent"},
        {"absent", "Hi", "Hi"}, {"", "Hi", ""},           {"count", "", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->GetString(c.key, c.fallback), c.expected) << c.key << "/" << c.fallback;
    }
    EXPECT_EQ(table->GetCultureInfo(), "en-GB");
    EXPECT_EQ(LocalizationHelper::Get("streak_regions")->GetString("streak"), "Streak");
    // The streak table has no CultureInfo entry, so the default "en-US" comes back.
    EXPECT_EQ(LocalizationHelper::Get("streak_regions")->GetCultureInfo(), "en-US");
    // Equality with the table fetched through "" also shows that the empty path and
    // "normal_regions" share one cache entry.
    EXPECT_EQ(LocalizationHelper::Get("normal_regions"), table);  // cached
}

TEST_F(LocalizationTest, MissingTableIsRetriedBrokenTableIsEmpty) {
    // No bundle is loaded yet. Get must still return an object that can be called, and it answers
    // with the key. This empty result must not be cached, or the later Get would keep returning
    // "hello".
    EXPECT_EQ(LocalizationHelper::Get("normal_regions")->GetString("hello"), "hello");
    LoadTables();  // the bundle arrives later: the next Get finds the table
    EXPECT_EQ(LocalizationHelper::Get("normal_regions")->GetString("hello"), "Hello");
    // Here the file exists but does not parse. The caller gets a table with no entries instead of
    // an error, so lookups fall back to the key.
    const auto broken = LocalizationHelper::Get("monthly_regions");
    EXPECT_EQ(broken->Count(), 0u);
    EXPECT_EQ(broken->GetString("title", ""), "title");
}

TEST_F(LocalizationTest, MissingLanguageListFallsBackToEnglish) {
    LoadBundle(
        "local.assetbundle",
        {{"assets/builds/local/localization/normal_regions/english.json", R"({"hello":"Hello"})"}});
    // Without languages.json the preference has nothing to match against, so French is ignored and
    // the English table is loaded.
    engine::Prefs().SetString(LanguageConfig::kLanguagePreference, "French");
    EXPECT_EQ(LanguageConfig::GetLanguageFile(), "English");
    EXPECT_EQ(LocalizationHelper::Get()->GetString("hello"), "Hello");
}

TEST_F(LocalizationTest, ClearSwitchesLanguage) {
    LoadTables();
    int cleared = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns: TearDown calls Clear once more and would otherwise write to a variable that is
    // gone.
    const auto token = LocalizationHelper::OnClear().AddListener([&] { ++cleared; });
    EXPECT_EQ(LocalizationHelper::Get()->GetString("hello"), "Hello");
    // The language is looked up when a table is loaded, not when a string is read, so a new
    // preference has no effect on cached tables until Clear.
    engine::Prefs().SetString(LanguageConfig::kLanguagePreference, "French");
    EXPECT_EQ(LocalizationHelper::Get()->GetString("hello"), "Hello");  // still cached
    LocalizationHelper::Clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(LocalizationHelper::Get()->GetString("hello"), "Bonjour");
    LocalizationHelper::OnClear().RemoveListener(token);
}

TEST_F(LocalizationTest, CountdownTexts) {
    using engine::TimeSpan;
    using Halcyra::Extensions::TimeSpanExrensions;
    LoadTables();
    // From one day up, the text shows the days and the largest unit below them that is not zero,
    // using the table's patterns: 2 days, 0 hours, 45 minutes, 10 seconds gives "2d 45m". With
    // nothing after the days it uses seconds, "1d 0s". Below one day the table is not needed:
    // mm:ss, or hh:mm:ss once there is an hour. Negative spans show as "00:00".
    const std::vector<std::pair<TimeSpan, const char*>> cases = {
        {TimeSpan(1, 3, 0, 0), "1d 3h"},
        {TimeSpan(2, 0, 45, 10), "2d 45m"},
        {TimeSpan(1, 0, 0, 0), "1d 0s"},
        {TimeSpan(3, 0, 0, 9, 900), "3d 9s"},  // seconds truncated
        {TimeSpan(0, 0, 59, 5), "59:05"},
        {TimeSpan(0, 2, 0, 7), "02:00:07"},
        {TimeSpan(0, 0, 0, 0), "00:00"},
        {TimeSpan(0, 0, 0, 0, 999), "00:00"},
        {TimeSpan(0, 0, 0, -1), "00:00"},
        {TimeSpan(0, 23, 59, 59), "23:59:59"},
    };
    for (const auto& [span, expected] : cases) {
        EXPECT_EQ(TimeSpanExrensions::ToShortString(span), expected) << span.ToString();
    }
}

TEST_F(LocalizationTest, CountdownWithMissingOrBrokenFormats) {
    using Halcyra::Extensions::TimeSpanExrensions;
    // Only two arguments are filled in, so {5} is out of range and "{0" is never closed. In both
    // cases the whole pattern comes back untouched, {0} included. The "%s%n" checks that the text
    // is never treated as a printf format.
    LoadBundle("local.assetbundle",
               {{"assets/builds/local/languages.json",
                 R"({"Configs":[{"Title":"English","FileName":"English"}]})"},
                {"assets/builds/local/localization/normal_regions/english.json",
                 R"({"numbers_day_hours":"{0}d {5}h %s%n","numbers_day_minutes":"{0"})"}});
    // A broken pattern shows as itself; a missing key shows the key; never a crash.
    EXPECT_EQ(TimeSpanExrensions::ToShortString(engine::TimeSpan(1, 2, 0, 0)), "{0}d {5}h %s%n");
    EXPECT_EQ(TimeSpanExrensions::ToShortString(engine::TimeSpan(1, 0, 2, 0)), "{0");
    EXPECT_EQ(TimeSpanExrensions::ToShortString(engine::TimeSpan(1, 0, 0, 2)),
              "numbers_day_seconds");
}

TEST_F(LocalizationTest, LabelFillsItsText) {
    LoadTables();
    engine::AppOptions options;
    options.headless = true;
    engine::App app(options);
    engine::Object* root = engine::Object::Create("label_root");
    // The Text sits on a child of the label's object and default_label is not set yet, so Refresh
    // has to find the text among the children.
    engine::Object* child = engine::Object::Create("text", root);
    auto* text = child->AddComponent<engine::Text>();
    auto* label = root->AddComponent<Halcyra::Localization::LocalizationLabel>();
    label->key = "hello";
    // Changing the key alone is not relied on to update the text; the test calls Refresh after
    // each change.
    label->Refresh();
    EXPECT_EQ(text->text, "Hello");
    label->key = "no_such_key";
    label->Refresh();
    EXPECT_EQ(text->text, "no_such_key");

    engine::Object* other = engine::Object::Create("other", root);
    auto* chosen = other->AddComponent<engine::Text>();
    // Once default_label is set, Refresh writes only there; the first text keeps "no_such_key".
    label->default_label = engine::Handle<engine::Text>(chosen);
    // The key "streak" exists only in this region, so getting "Streak" proves that the path
    // selects the table.
    label->path = "streak_regions";
    label->key = "streak";
    label->Refresh();
    EXPECT_EQ(chosen->text, "Streak");
    EXPECT_EQ(text->text, "no_such_key");
}

// Reads the shipped content straight from the source tree, so neither a bundle, a saved preference
// nor the table cache takes part.
TEST(ShippedRegionTablesTest, EnglishTablesHoldTheKeysAndValidFormats) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    const std::filesystem::path local = std::filesystem::path(VELMORA_SOURCE_DIR) /
                                        "content/bundles/local.assetbundle/assets/builds/local";
    const auto languages = engine::Files::ReadText(local / "languages.json");
    ASSERT_TRUE(languages);
    const auto list = nlohmann::json::parse(*languages).get<LanguageConfig>();
    ASSERT_FALSE(list.Configs.empty());
    EXPECT_EQ(list.Configs.front(), (LanguageItemConfig{"English", "English"}));

    struct Region {
        const char* name;
        std::vector<const char*> keys;
    };
    const std::vector<Region> regions = {
        {"normal_regions",
         {"CultureInfo", "numbers_day_hours", "numbers_day_minutes", "numbers_day_seconds",
          "title_notification_click_ad", "message_notification_click_ad", "button_ok", "btn_sure",
          "btn_cancel", "string_level_beat", "tutorial_label_1", "tutorial_label_6"}},
        {"monthly_regions", {"CultureInfo"}},
        {"streak_regions", {"CultureInfo", "streak_restart_message"}},
    };
    for (const Region& region : regions) {
        const auto text =
            engine::Files::ReadText(local / "localization" / region.name / "English.json");
        ASSERT_TRUE(text) << region.name;
        // A table of its own, filled by LoadJson, keeps the static cache out of this test.
        LocalizationHelper table;
        ASSERT_TRUE(table.LoadJson(*text, region.name));
        for (const char* key : region.keys) {
            // GetString returns the key when the entry is missing, so a result that differs from
            // the key means the entry exists. An entry whose text equals its key would fail too.
            EXPECT_NE(table.GetString(key), key) << region.name << "/" << key;
        }
        // Every text must survive the formatter with two numbers: no brace
        // errors, no placeholders left over.
        const nlohmann::json json = nlohmann::json::parse(*text);
        for (const auto& [key, value] : json.items()) {
            // get throws if the value is not a string, so a number in a shipped table fails the
            // test.
            const std::string pattern = value.get<std::string>();
            // For example "{0}d {1}h" becomes "7d 8h", with no brace left to find.
            const std::string formatted = engine::Format(pattern, 7, 8);
            EXPECT_EQ(formatted.find('{'), std::string::npos) << key << ": " << pattern;
        }
    }
}

}  // namespace
