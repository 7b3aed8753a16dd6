/*
 * Runs the FirebaseHelper facade against a local service that writes events and function calls to
 * a scratch folder. The service posts its answers to a queue, so a test decides when they arrive:
 * Initialized() begins the start, and Drain() delivers the dependency check, the fetch and the
 * push chain. Before that, getters answer from the defaults and events are traced but not sent.
 * The facade, the player record and the attribution service are process-wide, so the fixture
 * resets or replaces them around each test.
 */
#include "services/firebase/firebase_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "cardtable/records/game_data.h"
#include "engine/base/json.h"
#include "engine/device/device.h"
#include "services/attribution/attribution_helper.h"
#include "services/attribution/local_attribution_service.h"
#include "services/firebase/local_app_platform_service.h"
#include "test_support.h"

namespace {

using firebase_test::FreshFolder;
using firebase_test::LogCapture;
using firebase_test::ManualQueue;
using firebase_test::ReadLines;
using services::LocalAppPlatformOptions;
using services::LocalAppPlatformService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Registration happens while the program's globals are initialised, because the environment must
// be known before the tests start running. GoogleTest takes ownership of the object, so it is
// never deleted here. The variable exists only to make the call possible at namespace scope.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new firebase_test::TempDataFolder);

// The facade over a stand-in whose answers wait for queue_.Drain(), with a
// player record that lets events through unless a test says otherwise.
class FirebaseHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirebaseHelper::ResetForTests();
        GameData::ResetForTests();
        GameData::Get().firebase_player = true;
        // One is the only tested value at which first-play events are sent; with 0 or 2 they are
        // held back.
        GameData::Get().play_number = 1;
        folder_ = FreshFolder("service");
        // The push chain hands its token to whatever attribution service is set, so each test gets
        // one that writes to its own folder.
        services::AttributionHelper::SetService(
            std::make_shared<services::LocalAttributionService>(folder_));
    }
    void TearDown() override {
        FirebaseHelper::ResetForTests();
        services::AttributionHelper::ResetForTests();
    }

    // The adjustment runs last and can override any option, even the folder or the queue. The
    // folder is copied into the options here, so a test that changes folder_ must do it before
    // this call. The returned pointer is shared with the facade.
    std::shared_ptr<LocalAppPlatformService> UseService(
        std::function<void(LocalAppPlatformOptions&)> adjust = {}) {
        LocalAppPlatformOptions options;
        options.folder = folder_;
        options.post = queue_.Poster();
        if (adjust) adjust(options);
        auto service = std::make_shared<LocalAppPlatformService>(options);
        FirebaseHelper::SetService(service);
        return service;
    }
    // The file must be in place before the Drain() that runs the fetch; writing it after
    // Initialized() is still early enough. An assertion that fails in here leaves only this
    // helper, not the test that called it.
    void WriteRemote(const std::string& text) {
        ASSERT_TRUE(
            engine::Files::WriteText(folder_ / LocalAppPlatformService::kRemoteFileName, text));
    }
    // Parses the file anew at each call, in the order the service wrote it, so a result taken
    // earlier does not show later events.
    std::vector<engine::Json> Events() const {
        std::vector<engine::Json> events;
        for (const auto& line : ReadLines(folder_ / LocalAppPlatformService::kEventsFileName)) {
            events.push_back(engine::Json::parse(line));
        }
        return events;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : Events()) names.push_back(event["event"].get<std::string>());
        return names;
    }
    // The whole start with its answers delivered.
    void StartAndSettle() {
        // One Drain is enough for the complete start, including steps that are asked for only by
        // an earlier answer, such as the push token after the permission.
        FirebaseHelper::Initialized();
        queue_.Drain();
    }

    std::filesystem::path folder_;
    ManualQueue queue_;
};

TEST_F(FirebaseHelperTest, ShippedDefaultsCoverEveryKeyTheGameReads) {
    const auto text = engine::Files::ReadText(std::filesystem::path(VELMORA_SOURCE_DIR) /
                                              "content/resources/remote_config_defaults.json");
    ASSERT_TRUE(text);
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(*text));
    // The spelling must match the JSON file letter for letter, odd spellings included, since a key
    // that differs would silently read as missing.
    const char* keys[] = {"interstitialWithFirstAvailabe",
                          "firstAdWithLoading",
                          "openAdWithWinNumber",
                          "openAdWithLoading",
                          "openAdWithIntervals",
                          "interstitialAdWithWinNumber",
                          "interstitialAdIntervals",
                          "interstitialAdWithLoading",
                          "rewardAdWithLoading",
                          "bannerAdWithWinNumber",
                          "rateLevels",
                          "bannerView",
                          "interstitial",
                          "interstitialWithFirst",
                          "AppOpenAd",
                          "rewardedAd",
                          "tutorial_style",
                          "level_upload",
                          "vip_start_level",
                          "default_big_card",
                          "disable_magic",
                          "level_reward",
                          "play_level_beat_config",
                          "daily_mission_level",
                          "streak_win_level",
                          "first_theme_config",
                          "watch_video_coins"};
    for (const char* key : keys) {
        EXPECT_TRUE(FirebaseHelper::remote_config_defaults().contains(key)) << key;
    }
    // The listed keys are distinct, so finding each one and having equal counts means that the two
    // sets are the same.
    EXPECT_EQ(FirebaseHelper::remote_config_defaults().size(), std::size(keys))
        << "a default for a key nobody reads";
    // Numbers meant as numbers must read as numbers, not as 0.
    UseService();
    // The service is set but never started, so these values can come only from the defaults. A
    // number stored in a form the parser refuses would read as 0.
    EXPECT_EQ(FirebaseHelper::GetFloatValue("firstAdWithLoading"), 5.0f);
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
    EXPECT_NE(FirebaseHelper::GetStringValue("interstitialWithFirstAvailabe"), "Closed");
}

// Remote value (activated), built-in default, and what each getter answers.
TEST_F(FirebaseHelperTest, GetterPrecedenceAndNumberParsing) {
    struct Case {
        const char* key;
        // Empty means that neither source knows the key, which differs from a key whose value is
        // the empty string. Both read as 0 through the number getters.
        std::optional<std::string> expected_text;
        int expected_int;
        float expected_float;
    };
    // These are loaded before the start and must survive it; otherwise default_only would find
    // nothing afterwards. The last entry is a bare JSON number, which the string getter has to
    // answer as text.
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({
        "both": "default", "empty_remote": "7", "null_remote": "8", "default_only": "9",
        "decimal": "3.5", "spaced": " 12 ", "grouped": "1,000", "exponent": "1e3",
        "overflow": "2147483648", "negative": "-2", "word": "abc", "empty_default": "",
        "bare_number": 4.25
    })"));
    // An empty string and a null both let the default through. Values of other types override and
    // are read as text, the array in its compact form without the blank.
    WriteRemote(R"({
        "both": "remote", "empty_remote": "", "null_remote": null, "remote_only": "42",
        "remote_number": 6, "remote_bool": true, "remote_table": [1, 2]
    })");
    UseService();
    StartAndSettle();
    ASSERT_TRUE(FirebaseHelper::fire_base_initialized());

    // The integer getter accepts blanks around the digits and a sign, but gives 0 for a decimal
    // point, grouping commas, an exponent or a number out of range. 2147483648 is one more than
    // the largest 32-bit int. The float getter takes all of these, so "1,000" reads as 0 in one
    // and 1000 in the other.
    const Case cases[] = {
        {"both", "remote", 0, 0},
        {"empty_remote", "7", 7, 7},  // an empty remote value never overrides
        {"null_remote", "8", 8, 8},
        {"default_only", "9", 9, 9},
        {"remote_only", "42", 42, 42},
        {"missing", std::nullopt, 0, 0},
        {"empty_default", "", 0, 0},
        {"decimal", "3.5", 0, 3.5f},  // not an integer
        {"spaced", " 12 ", 12, 12},
        {"grouped", "1,000", 0, 1000},
        {"exponent", "1e3", 0, 1000},
        {"overflow", "2147483648", 0, 2147483648.0f},
        {"negative", "-2", -2, -2},
        {"word", "abc", 0, 0},
        {"bare_number", "4.25", 0, 4.25f},
        {"remote_number", "6", 6, 6},
        {"remote_bool", "true", 0, 0},
        {"remote_table", "[1,2]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(FirebaseHelper::GetStringValue(c.key), c.expected_text);
        EXPECT_EQ(FirebaseHelper::GetIntValue(c.key), c.expected_int);
        // Exact comparison works because the expected floats, such as 3.5, 4.25 and 2^31, have
        // exact binary forms.
        EXPECT_EQ(FirebaseHelper::GetFloatValue(c.key), c.expected_float);
    }
}

TEST_F(FirebaseHelperTest, StartLoadsTheBuiltInResourceBeforeAnyAnswer) {
    UseService();
    FirebaseHelper::Initialized();
    // No answer has been delivered yet, so these values show that Initialized() loads the shipped
    // defaults inside the call itself.
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
    EXPECT_EQ(FirebaseHelper::GetStringValue("tutorial_style"), "tutorial_normal");
    // A new player record made after the start reads its flags through the facade.
    WriteRemote(R"({"default_big_card": "1"})");
    queue_.Drain();
    EXPECT_TRUE(GameData::NewPlayer().big_card);
}

// Unsuitable JSON and unreadable JSON are treated alike: the load reports false and the table
// stays empty, so later lookups find no default.
TEST_F(FirebaseHelperTest, DefaultsResourceThatIsNotAnObjectLeavesNoDefaults) {
    EXPECT_FALSE(FirebaseHelper::LoadDefaults("[\"a\"]"));
    EXPECT_FALSE(FirebaseHelper::LoadDefaults("{ broken"));
    EXPECT_TRUE(FirebaseHelper::remote_config_defaults().empty());
}

TEST_F(FirebaseHelperTest, GetterBeforeStartFindsNoDefaultAndValuesAreNotCached) {
    UseService();
    // Without Initialized() or LoadDefaults() there is nothing to answer from, so the text is
    // absent and the number falls back to 0. The same key answers 20 once defaults exist, so the
    // earlier miss was not remembered.
    EXPECT_EQ(FirebaseHelper::GetStringValue("level_reward"), std::nullopt);
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 0);
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({"level_reward": "20"})"));
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
}

// Every way a fetch can fail keeps the built-in defaults in force.
TEST_F(FirebaseHelperTest, FailedFetchKeepsTheDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> remote_file;
        bool fail_switch;
    };
    // The first case has a perfectly usable file with 99 in it. Reading 20 there shows that the
    // failed fetch was honoured and not that the file was bad.
    const Case cases[] = {
        {"switched to fail", R"({"level_reward": "99"})", true},
        {"no remote file", std::nullopt, false},
        {"malformed file", R"({"level_reward": )", false},
        {"not an object", R"(["level_reward", "99"])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirebaseHelper::ResetForTests();
        // Each case needs its own folder, chosen before the remote file is written and the service
        // built. A file left from the case before would turn "no remote file" into a successful
        // fetch.
        folder_ = FreshFolder("fetch");
        if (c.remote_file) WriteRemote(*c.remote_file);
        UseService([&](LocalAppPlatformOptions& o) { o.fail_fetch = c.fail_switch; });
        ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({"level_reward": "20"})"));
        StartAndSettle();
        // Being ready does not depend on the fetch: the facade counts as initialized even when no
        // remote values arrived, so events can still be sent.
        EXPECT_TRUE(FirebaseHelper::fire_base_initialized());
        EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
    }
}

TEST_F(FirebaseHelperTest, FetchedValuesApplyOnlyOnceTheAnswerArrives) {
    WriteRemote(R"({"level_reward": "35"})");
    UseService();
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({"level_reward": "20"})"));
    FirebaseHelper::Initialized();
    // Nothing answers inside the call: the start step returns at once.
    EXPECT_FALSE(FirebaseHelper::fire_base_initialized());
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
    // Draining delivers both the readiness and the fetched values, so the same getter moves from
    // the default 20 to the remote 35 without another call to the facade.
    queue_.Drain();
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 35);
}

TEST_F(FirebaseHelperTest, UnavailableServiceSendsNothingAndAnswersFromDefaults) {
    WriteRemote(R"({"level_reward": "35"})");
    UseService([](LocalAppPlatformOptions& o) {
        o.dependency_status = services::DependencyStatus::UnavailableMissing;
    });
    ASSERT_TRUE(FirebaseHelper::LoadDefaults(R"({"level_reward": "20"})"));
    LogCapture log;
    StartAndSettle();
    FirebaseHelper::LogEvent("level_create");
    EXPECT_FALSE(FirebaseHelper::fire_base_initialized());
    // The remote file holds 35, so 20 shows that its values were not applied when the dependency
    // check failed.
    EXPECT_EQ(FirebaseHelper::GetIntValue("level_reward"), 20);
    EXPECT_THAT(Events(), IsEmpty());
    // No function call either, which means that the push chain did not get as far as scheduling
    // its reminder.
    EXPECT_THAT(ReadLines(folder_ / LocalAppPlatformService::kFunctionsFileName), IsEmpty());
    // The trace line still appears: it shows what the game tried to send.
    EXPECT_EQ(log.Containing("[FirebaseAnalytics]</color> level_create").size(), 1u);
}

// Two gates are tested. The player flag stops everything, the trace line included. The play number
// affects only LogEventWithFirstPlay, which sends when it is exactly 1 and otherwise neither sends
// nor traces.
TEST_F(FirebaseHelperTest, EventGates) {
    struct Case {
        const char* name;
        bool firebase_player;
        int play_number;
        std::vector<std::string> sent;
        // Shorter than the sent list because an event with a parameter list is sent without a
        // trace line. A single value is traced after a comma, as in "with_value,5".
        std::vector<std::string> traced;
    };
    const Case cases[] = {
        {"player off: nothing, not even the trace", false, 1, {}, {}},
        {"first game",
         true,
         1,
         {"plain", "with_value", "with_list", "first_play"},
         {"<color=red>[FirebaseAnalytics]</color> plain",
          "<color=red>[FirebaseAnalytics]</color> with_value,5",
          "<color=red>[FirebaseAnalytics]</color> first_play"}},
        {"second game: first-play events stop",
         true,
         2,
         {"plain", "with_value", "with_list"},
         {"<color=red>[FirebaseAnalytics]</color> plain",
          "<color=red>[FirebaseAnalytics]</color> with_value,5"}},
        {"before the first game",
         true,
         0,
         {"plain", "with_value", "with_list"},
         {"<color=red>[FirebaseAnalytics]</color> plain",
          "<color=red>[FirebaseAnalytics]</color> with_value,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirebaseHelper::ResetForTests();
        // The fresh folder keeps the events of one case out of the next; it has to be set before
        // UseService() copies it.
        folder_ = FreshFolder("gates");
        UseService();
        StartAndSettle();
        GameData::Get().firebase_player = c.firebase_player;
        GameData::Get().play_number = c.play_number;
        // Capturing begins after the start, so only the four calls below can add trace lines.
        LogCapture log;
        FirebaseHelper::LogEvent("plain");
        FirebaseHelper::LogEvent("with_value", 5);
        FirebaseHelper::LogEvent("with_list", {{"level", std::int64_t{3}}, {"suit", "two"}});
        FirebaseHelper::LogEventWithFirstPlay("first_play");
        EXPECT_EQ(EventNames(), c.sent);
        EXPECT_EQ(log.Containing("[FirebaseAnalytics]", engine::LogLevel::Warning), c.traced);
    }
}

TEST_F(FirebaseHelperTest, EventParametersReachTheServiceAsSent) {
    UseService();
    StartAndSettle();
    // Five billion does not fit in 32 bits, so a narrowing anywhere on the way would change the
    // recorded number. A lone value is sent under the name "value".
    FirebaseHelper::LogEvent("with_value", 5000000000);
    FirebaseHelper::LogEvent("with_list", {{"level", std::int64_t{3}}, {"score", 1.5}});
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["params"], engine::Json::parse(R"({"value": 5000000000})"));
    EXPECT_EQ(events[1]["params"], engine::Json::parse(R"({"level": 3, "score": 1.5})"));
    // The sequence number grows with each event, which lets a reader of the file recover the order
    // of the calls.
    EXPECT_LT(events[0]["seq"].get<int>(), events[1]["seq"].get<int>());
}

TEST_F(FirebaseHelperTest, EventsBeforeTheServiceIsReadyAreLostNotQueued) {
    UseService();
    FirebaseHelper::Initialized();
    LogCapture log;
    FirebaseHelper::LogEvent("too_early");
    // This delivers readiness but does not bring back the earlier event: only the one logged
    // afterwards reaches the file. The trace of the lost event remains, so a line in the log is no
    // sign that the event was sent.
    queue_.Drain();
    FirebaseHelper::LogEvent("in_time");
    EXPECT_THAT(EventNames(), ElementsAre("in_time"));
    EXPECT_EQ(log.Containing("[FirebaseAnalytics]</color> too_early").size(), 1u);
}

// Records every outside call of the push chain into one list, in call order.
class ChainRecorder : public services::AttributionService {
public:
    // The list is borrowed, not copied, so it has to outlive every call made on the recorder.
    // Sharing one list with RecordingPlatform is what makes the order between the two services
    // visible.
    explicit ChainRecorder(std::vector<std::string>& calls) : calls_(calls) {}
    void Start(const services::AttributionConfig&) override { calls_.push_back("attr:start"); }
    // Left out of the list on purpose of the exact comparisons, which cover only the start and the
    // push token.
    void TrackAdRevenue(const services::AdRevenueRecord&) override {}
    void SetPushToken(std::string_view token) override {
        calls_.push_back("attr:push_token:" + std::string(token));
    }

private:
    std::vector<std::string>& calls_;
};

class RecordingPlatform : public LocalAppPlatformService {
public:
    RecordingPlatform(LocalAppPlatformOptions options, std::vector<std::string>& calls)
        : LocalAppPlatformService(std::move(options)), calls_(calls) {}
    void RequestPushPermission(std::function<void(bool)> done) override {
        calls_.push_back("push:permission");
        LocalAppPlatformService::RequestPushPermission(std::move(done));
    }
    void GetPushToken(std::function<void(std::optional<std::string>)> done) override {
        calls_.push_back("push:token");
        // The callback is wrapped to keep a copy of the token before the facade sees it. The token
        // is known only at run time, and the tests need it to build what they expect. The wrapper
        // holds a bare this, so the platform must still exist when the answer is delivered.
        LocalAppPlatformService::GetPushToken([this, done](std::optional<std::string> token) {
            token_ = token.value_or("");
            done(token);
        });
    }
    void CallFunction(std::string_view name, const engine::Json& data) override {
        calls_.push_back("function:" + std::string(name));
        // The data is kept here in full because the service's own record of the call hides part of
        // the token.
        data_ = data;
        LocalAppPlatformService::CallFunction(name, data);
    }
    std::string token_;
    engine::Json data_;

private:
    std::vector<std::string>& calls_;
};

TEST_F(FirebaseHelperTest, PushChainHandsTheTokenToAttributionThenSchedulesTheReminder) {
    // Declared before both services because they keep references to it.
    std::vector<std::string> calls;
    // Replaces the attribution service set by the fixture, whose calls would not show up in the
    // list.
    services::AttributionHelper::SetService(std::make_shared<ChainRecorder>(calls));
    LocalAppPlatformOptions options;
    options.folder = folder_;
    options.post = queue_.Poster();
    auto platform = std::make_shared<RecordingPlatform>(options, calls);
    FirebaseHelper::SetService(platform);
    // The text is built from the key, so the expected title and message can be written down
    // without the real translations. The checks inside also pin the region and the empty fallback
    // that the facade passes.
    FirebaseHelper::SetTextSource(
        [](std::string_view key, std::string_view region, std::string_view fallback) {
            EXPECT_EQ(region, "normal_regions");
            EXPECT_EQ(fallback, "");
            return "text of " + std::string(key);
        });
    // A fixed language makes the logged name independent of the machine. It is cleared before the
    // first assertion, because a failed ASSERT returns at once and would leave the override to
    // later tests.
    engine::Device::SetLanguageOverride("en-US");
    LogCapture log;

    StartAndSettle();
    engine::Device::SetLanguageOverride("");

    // An empty token would make the comparisons below worthless: the push token entry would match
    // without a token, and a search for an empty string succeeds in any line.
    ASSERT_FALSE(platform->token_.empty());
    // The list must match exactly, so an extra call fails too. That attr:start is absent shows
    // that this start does not start attribution.
    EXPECT_THAT(calls,
                ElementsAre("push:permission", "push:token", "attr:push_token:" + platform->token_,
                            "function:scheduleNotification"));
    // The four entries in their order, the delay an integer.
    const auto expected =
        engine::Json::parse(R"({"token": "", "title": "text of title_notification_daily",
        "messageBody": "text of message_notification_daily", "delayInMinutes": 60})");
    // The token is filled in afterwards. Its member already exists in the expected object, so
    // assigning it keeps its place.
    engine::Json with_token = expected;
    with_token["token"] = platform->token_;
    // Comparing the dumped text makes the order of the members count, and 60 would not match 60.0.
    EXPECT_EQ(platform->data_.dump(), with_token.dump());
    EXPECT_THAT(log.Containing("systemLanguage = ", engine::LogLevel::Warning),
                ElementsAre("systemLanguage = English"));

    // The stand-in's record of the call never holds the token in full.
    const auto recorded = ReadLines(folder_ / LocalAppPlatformService::kFunctionsFileName);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].find(platform->token_), std::string::npos);
    EXPECT_EQ(engine::Json::parse(recorded[0])["data"]["delayInMinutes"], 60);
    // The empty search text matches every captured line, so the whole log is checked for the token
    // and not just the lines about push messages.
    for (const auto& line : log.Containing("")) {
        EXPECT_EQ(line.find(platform->token_), std::string::npos) << line;
    }
}

TEST_F(FirebaseHelperTest, RefusedPushPermissionStopsTheChain) {
    std::vector<std::string> calls;
    services::AttributionHelper::SetService(std::make_shared<ChainRecorder>(calls));
    LocalAppPlatformOptions options;
    options.folder = folder_;
    options.post = queue_.Poster();
    // With the permission refused, the token must not even be requested. Attribution then receives
    // nothing and no reminder is scheduled, leaving one call in the list.
    options.deny_push_permission = true;
    FirebaseHelper::SetService(std::make_shared<RecordingPlatform>(options, calls));
    StartAndSettle();
    EXPECT_THAT(calls, ElementsAre("push:permission"));
}

TEST_F(FirebaseHelperTest, AnswersAfterTheServiceIsGoneAreDropped) {
    auto service = UseService();
    // This leaves an answer of the first service waiting in the queue while the service is taken
    // away below.
    FirebaseHelper::Initialized();
    FirebaseHelper::SetService(nullptr);
    service.reset();
    // The replacement is unavailable and is never started, so it cannot set the flag itself. If
    // the flag were true after the drain, the leftover answer of the first service would have to
    // be the cause.
    UseService([](LocalAppPlatformOptions& o) {
        o.dependency_status = services::DependencyStatus::UnavailableOther;
    });
    queue_.Drain();  // the first service's answer must not run against the second
    EXPECT_FALSE(FirebaseHelper::fire_base_initialized());
}

// Codes are matched without regard to case. An unknown or empty code gives the fixed text
// "Unknow", spelled exactly so, and not an empty name.
TEST(FirebaseLanguageName, KnownAndUnknownCodes) {
    EXPECT_EQ(FirebaseHelper::LanguageDisplayName("en"), "English");
    EXPECT_EQ(FirebaseHelper::LanguageDisplayName("ZH"), "Chinese");
    EXPECT_EQ(FirebaseHelper::LanguageDisplayName("xx"), "Unknow");
    EXPECT_EQ(FirebaseHelper::LanguageDisplayName(""), "Unknow");
}

}  // namespace
