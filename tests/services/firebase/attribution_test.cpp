/*
 * Checks how the app token is chosen among the environment, a settings file and a built-in
 * default, and what the local attribution service records. The service tests call it as the game
 * would, then parse its record file line by line as JSON, so the file itself is what they judge.
 * The token tests change process-wide state, an environment variable and a file in the data
 * folder, which has to be cleared around each case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <thread>

#include "engine/base/json.h"
#include "services/attribution/attribution_helper.h"
#include "services/attribution/local_attribution_service.h"
#include "test_support.h"

namespace {

using services::AttributionHelper;
using services::LocalAttributionService;

// Reads the file afresh at each call and keeps its order, so an index into the result is the
// position of the recorded call. A line that is not complete JSON fails here.
std::vector<engine::Json> Records(const LocalAttributionService& service) {
    std::vector<engine::Json> records;
    for (const auto& line : firebase_test::ReadLines(service.RecordPath())) {
        records.push_back(engine::Json::parse(line));
    }
    return records;
}

class AppTokenSetting : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv(AttributionHelper::kTokenEnvironmentVariable);
        std::filesystem::remove(settings_);
    }
    // Clearing again afterwards keeps the variable and the file from leaking into other tests that
    // ask for the token.
    void TearDown() override { SetUp(); }
    std::filesystem::path settings_ =
        engine::Paths::DataFolder() / AttributionHelper::kSettingsFileName;
};

TEST_F(AppTokenSetting, EnvironmentThenSettingsFileThenDefault) {
    struct Case {
        const char* name;
        const char* env;
        const char* file;
        const char* expected;
    };
    // A source with an unusable value is skipped, not fatal: the search goes on to the next one.
    // The refused values show the format, which rejects upper case, short text and a JSON number
    // even when it has twelve digits.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, "k4pz81qtrw0n"},
        {"settings file", nullptr, R"({"app_token": "abcdef123456"})", "abcdef123456"},
        {"environment wins", "zzzz9999yyyy", R"({"app_token": "abcdef123456"})", "zzzz9999yyyy"},
        {"bad environment falls to file", "Not-A-Token", R"({"app_token": "abcdef123456"})",
         "abcdef123456"},
        {"upper case refused", nullptr, R"({"app_token": "ABCDEF123456"})", "k4pz81qtrw0n"},
        {"too short refused", nullptr, R"({"app_token": "abc"})", "k4pz81qtrw0n"},
        {"wrong type", nullptr, R"({"app_token": 123456789012})", "k4pz81qtrw0n"},
        {"broken file", nullptr, R"({"app_token": )", "k4pz81qtrw0n"},
        {"not an object", nullptr, R"(["abcdef123456"])", "k4pz81qtrw0n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither source set; otherwise the file of the case before would
        // still answer.
        SetUp();
        if (c.env) ::setenv(AttributionHelper::kTokenEnvironmentVariable, c.env, 1);
        if (c.file) {
            ASSERT_TRUE(engine::Files::WriteText(settings_, c.file));
        }
        EXPECT_EQ(AttributionHelper::AppToken(), c.expected);
    }
}

TEST(LocalAttribution, RecordsStartRevenueAndPushTokenWithSecretsMasked) {
    const auto folder = firebase_test::FreshFolder("attribution");
    LocalAttributionService service(folder);
    // A token may arrive before Start. It is recorded at once and marked before_start, while the
    // one sent after the start carries no such mark.
    service.SetPushToken("early-token-0001");
    services::AttributionConfig config;
    config.app_token = "k4pz81qtrw0n";
    service.Start(config);
    service.Start(config);  // a second start is not recorded
    service.TrackAdRevenue({"admob_sdk", 0.0125, "USD", "network a"});
    // JSON has no NaN, so the revenue is stored as null and the line remains readable.
    service.TrackAdRevenue({"admob_sdk", std::numeric_limits<double>::quiet_NaN(), "USD", "b"});
    service.SetPushToken("desktop-token-9f3a");

    const auto records = Records(service);
    // Six calls leave five records, because the second Start adds none.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["kind"], "push_token");
    EXPECT_EQ(records[0]["before_start"], true);
    // Masking keeps the length and shows the last four characters: twelve become eight stars and
    // four letters.
    EXPECT_EQ(records[1], engine::Json::parse(R"({"kind": "start", "app_token": "********rw0n",
        "environment": "production", "sdk_log": "suppress", "cost_data_in_attribution": true})"));
    EXPECT_EQ(records[2]["revenue"], 0.0125);
    EXPECT_EQ(records[2]["network"], "network a");
    EXPECT_TRUE(records[3]["revenue"].is_null());
    EXPECT_EQ(records[4], engine::Json::parse(R"({"kind": "push_token",
        "token": "**************9f3a"})"));
}

TEST(LocalAttribution, RevenueFromManyThreadsGivesWholeLines) {
    const auto folder = firebase_test::FreshFolder("attribution_threads");
    LocalAttributionService service(folder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&service, t] {
            for (int i = 0; i < 50; ++i) {
                service.TrackAdRevenue({"admob_sdk", i * 0.001, "EUR", "n" + std::to_string(t)});
            }
        });
    }
    // The threads are joined before the file is read, so the count of 4 × 50 = 200 lines is final.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Records(service).size(), 200u);  // parse fails on a torn line
}

}  // namespace
