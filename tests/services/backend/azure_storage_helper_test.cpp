/*
 * Checks that rows of JSON text are joined into one array, posted as a single batch and reported
 * back as one bool. The pure string helpers are tested directly, while uploads go through a real
 * ApiHelper and WebClient to an in-process table store whose recorded tables, payloads and rows
 * are then compared. Uploads with nothing to send, or nowhere to send it, must leave no trace and
 * make no callback.
 */
#include "services/backend/azure_storage_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/backend/local_table_store.h"

namespace {

using Ondrel::ApiHelper;
using Ondrel::AzureStorageHelper;
using velmora_test::LocalTableStore;
using velmora_test::PollUntil;

// The store's address is plain http on loopback, which the client accepts only with this flag set.
engine::WebClientOptions LoopbackOptions() {
    engine::WebClientOptions options;
    options.allow_loopback_http = true;
    return options;
}

// Rows are neither parsed nor escaped, only joined with commas inside brackets: "r1" and "r2" give
// "[r1,r2]" although that is not JSON. Each row must already be valid JSON text.
TEST(AzureStorageHelperTest, PayloadJoinsRowsAsTheyAre) {
    EXPECT_EQ(AzureStorageHelper::BuildPayload({"{\"a\":1}"}), "[{\"a\":1}]");
    EXPECT_EQ(AzureStorageHelper::BuildPayload({"{\"a\":1}", "{\"b\":2}"}),
              "[{\"a\":1},{\"b\":2}]");
    EXPECT_EQ(AzureStorageHelper::BuildPayload({"r1", "r2"}), "[r1,r2]");
}

// The base address may end in a slash or not; both forms give the same result, without a doubled
// slash.
TEST(AzureStorageHelperTest, StorageAddress) {
    EXPECT_EQ(AzureStorageHelper::StorageAddress("https://backend.example.com"),
              "https://backend.example.com/container/ondrel/storage");
    EXPECT_EQ(AzureStorageHelper::StorageAddress("https://backend.example.com/"),
              "https://backend.example.com/container/ondrel/storage");
}

class AzureUploadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store_.Started()); }

    // The store comes first and the helper last, so on destruction the helper goes before the
    // client it was built from.
    LocalTableStore store_;
    engine::WebClient client_{LoopbackOptions()};
    ApiHelper api_{client_};
};

TEST_F(AzureUploadTest, RowsReachTheTableStoreAsSent) {
    // The two rows have different fields on purpose: rows of one batch need not share the same
    // columns.
    const std::vector<std::string> rows = {
        R"({"PartitionKey":"638400000000000000_dev","RowKey":"dev","play_level":"1,2,3","suit_number":2})",
        R"({"PartitionKey":"638400000000000001_dev","RowKey":"dev","play_level":"4,5","hint_number":0,"level_completed":true})",
    };
    std::optional<bool> result;
    // The store listens on a path ending in /storage/103, while StorageAddress stops at /storage,
    // so the rows arrive only if the upload adds the 103 command.
    AzureStorageHelper::UploadToAzure(api_, store_.BaseUrl(), "VelmoraLevels", rows,
                                      [&](bool success) { result = success; });
    ASSERT_TRUE(PollUntil(client_, [&] { return result.has_value(); }));
    EXPECT_TRUE(*result);

    // One table name and one payload for two rows show that the batch travels as a single post.
    EXPECT_EQ(store_.Tables(), std::vector<std::string>{"VelmoraLevels"});
    // Compares the text byte for byte, so a change in key order or spacing would fail here even
    // though the parsed rows below would still match.
    EXPECT_EQ(store_.Payloads(), std::vector<std::string>{"[" + rows[0] + "," + rows[1] + "]"});
    const std::vector<nlohmann::json> stored = store_.Rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], nlohmann::json::parse(rows[0]));
    EXPECT_EQ(stored[1], nlohmann::json::parse(rows[1]));
    ASSERT_EQ(store_.Forms().size(), 1u);
    EXPECT_EQ(store_.Forms()[0].request_id, "1");
}

TEST_F(AzureUploadTest, RejectedBatchReportsFailure) {
    // Not a JSON array once joined: the store answers ErrorCode 0.
    std::optional<bool> result;
    // The rows join to "[{,}]", which does not parse. The transfer itself works, so the false
    // result comes from the ErrorCode in the reply.
    AzureStorageHelper::UploadToAzure(api_, store_.BaseUrl(), "VelmoraLevels", {"{", "}"},
                                      [&](bool success) { result = success; });
    ASSERT_TRUE(PollUntil(client_, [&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

// The callback is not run in either case, not even with false, so a caller must not wait for it
// when it has no rows or no address.
TEST_F(AzureUploadTest, NothingIsSentForNoRowsOrNoAddress) {
    struct Case {
        const char* name;
        std::string base_url;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"empty row list", store_.BaseUrl(), {}},
        {"no backend address", "", {"{}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        AzureStorageHelper::UploadToAzure(api_, c.base_url, "VelmoraLevels", c.rows,
                                          [&](bool) { ++calls; });
        // Helper and client are both checked right after the call, so neither holds a pending
        // transfer.
        EXPECT_EQ(api_.RunningCount(), 0u);
        EXPECT_EQ(client_.RunningCount(), 0u);
        for (int i = 0; i < 3; ++i) client_.Poll();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_TRUE(store_.Forms().empty());
}

// This goes through state shared by the whole process, so it holds only while no other test in the
// same binary sets an address or leaves a post running on the shared helper.
TEST(AzureStorageSettingTest, BackendAddressIsEmptyByDefault) {
    EXPECT_EQ(AzureStorageHelper::BackendBaseUrl(), "");
    // The process-wide path with no address set sends nothing.
    int calls = 0;
    AzureStorageHelper::UploadToAzure("VelmoraLevels", {"{}"}, [&](bool) { ++calls; });
    EXPECT_EQ(ApiHelper::Instance().RunningCount(), 0u);
    EXPECT_EQ(calls, 0);
}

}  // namespace
