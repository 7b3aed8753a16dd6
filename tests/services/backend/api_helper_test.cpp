/*
 * Checks ApiHelper's posts end to end against an HTTP server inside the test process, and its path
 * joining on its own. A fixture test posts through a WebClient, polls that client until the
 * expected outcome shows, then compares the callback's values with the forms the server recorded.
 * Store, client and helper are built anew for each fixture test, so request ids and recorded forms
 * start from scratch. The last test uses no server and a client with default options.
 */
#include "services/backend/api_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/backend/local_table_store.h"

namespace {

using Ondrel::ApiHelper;
using Ondrel::ProtoData::BaseResponse;
using velmora_test::LocalTableStore;
using velmora_test::PollUntil;

// The fixture's server speaks plain http on loopback, which a client with default options refuses,
// as the last test here shows.
engine::WebClientOptions LoopbackOptions() {
    engine::WebClientOptions options;
    options.allow_loopback_http = true;
    return options;
}

// Each call allocates a new shared vector, so two calls with equal bytes give different pointers.
// The test for repeated buffers depends on that.
ApiHelper::SharedBytes Buffer(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const ApiHelper::Bytes>(std::move(bytes));
}

BaseResponse Response(int error_code, int request_id, std::optional<std::string> extra) {
    BaseResponse response;
    response.ErrorCode = error_code;
    response.RequestId = request_id;
    response.ExtraState = std::move(extra);
    return response;
}

// Keeps the flag and the reply apart because a failed post can still carry a decoded reply, for
// example one with ErrorCode 2.
struct Answer {
    bool success = false;
    std::optional<BaseResponse> reply;
};

class ApiHelperTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test posts to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(store_.Started()); }

    // Posts and polls until the callback ran.
    std::optional<Answer> Post(const std::string& url, std::optional<int> cmd,
                               ApiHelper::SharedBytes bytes) {
        // Stays empty until the callback runs, so a callback that never came can be told from one
        // that reported failure.
        std::optional<Answer> answer;
        api_.HttpPost<BaseResponse>(url, cmd, std::move(bytes),
                                    [&](bool success, std::optional<BaseResponse> reply) {
                                        answer = Answer{success, std::move(reply)};
                                    });
        // ASSERT_TRUE would not compile here because it returns void, so callers assert on the
        // returned optional instead.
        EXPECT_TRUE(PollUntil(client_, [&] { return answer.has_value(); }));
        return answer;
    }

    // Declaration order matters: members are built top to bottom and destroyed in reverse, so
    // client_ exists before api_ is built from it and outlives it.
    LocalTableStore store_;
    engine::WebClient client_{LoopbackOptions()};
    ApiHelper api_{client_};
};

// Null and empty parts are dropped, backslashes turn into slashes, and slashes around a joint
// shrink to one. For example "storage///" and "/103/" end as "storage/103", with the last slash
// gone too, while the double slash after the scheme survives.
TEST(ApiHelperPathTest, PathCombine) {
    struct Case {
        std::vector<std::optional<std::string_view>> parts;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"https://backend.example.com/container/ondrel/storage", "103"},
         "https://backend.example.com/container/ondrel/storage/103"},
        {{"https://backend.example.com/storage/", "103"},
         "https://backend.example.com/storage/103"},
        {{"https://backend.example.com/storage///", "/103/"},
         "https://backend.example.com/storage/103"},
        {{"https://h/s", std::nullopt}, "https://h/s"},
        {{std::nullopt, "https://h/s", "", "103"}, "https://h/s/103"},
        {{"https://h\\s\\", "\\103"}, "https://h/s/103"},
        {{"https://h/a\\b", "c"}, "https://h/a/b/c"},
        {{}, ""},
        {{std::nullopt, ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ApiHelper::PathCombine(c.parts), c.expected);
    }
}

// Success takes a 2xx reply that decodes with ErrorCode 1; codes 0 and 2 fail but still hand over
// the decoded reply. The canned RequestId 9 differs from the id sent, and code1 still succeeds, so
// the two need not match.
TEST_F(ApiHelperTest, ReplyTable) {
    struct Case {
        const char* path;
        bool success;
        std::optional<BaseResponse> reply;
    };
    const std::vector<Case> cases = {
        {"/reply/code1", true, Response(1, 9, "fine")},
        {"/reply/code0", false, Response(0, 9, std::nullopt)},
        {"/reply/code2", false, Response(2, 9, "busy")},
        {"/reply/empty", false, std::nullopt},     // done, but no data
        {"/reply/garbage", false, std::nullopt},   // does not decode
        {"/reply/error500", false, std::nullopt},  // an error status, whatever the body says
        {"/nowhere", false, std::nullopt},         // 404
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // With no command nothing is added to the address, so the path must match the server's
        // route in full. Tests that pass 103 reach routes ending in /103.
        std::optional<Answer> answer = Post(store_.Url(c.path), std::nullopt, Buffer({1, 2}));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->success, c.success);
        EXPECT_EQ(answer->reply, c.reply);
    }
    EXPECT_EQ(api_.RunningCount(), 0u);
}

TEST_F(ApiHelperTest, TransferThatNeverFinishedIsAFailure) {
    velmora_test::LocalHttpServer closed;
    ASSERT_TRUE(closed.Start());
    // The address is taken while the server runs, so it holds a real port on which this server no
    // longer listens once stopped.
    const std::string url = closed.Url("/storage");
    closed.Stop();
    std::optional<Answer> answer = Post(url, 103, Buffer({1}));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->reply, std::nullopt);
    EXPECT_EQ(api_.RunningCount(), 0u);
}

TEST_F(ApiHelperTest, FirstTwoPostsCarryRequestIdsOneAndTwo) {
    ASSERT_TRUE(Post(store_.Url("/echo"), std::nullopt, Buffer({0x08, 0x00})));
    ASSERT_TRUE(Post(store_.Url("/echo"), std::nullopt, Buffer({0xFF})));
    const std::vector<velmora_test::PostedForm> forms = store_.Forms();
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0].request_id, "1");
    EXPECT_EQ(forms[1].request_id, "2");
    // The explicit length 2 is needed because a string built from the literal alone would end at
    // the zero byte.
    EXPECT_EQ(forms[0].args, std::string("\x08\x00", 2));
    EXPECT_EQ(forms[0].args_file_name, "file.dat");
    EXPECT_EQ(forms[1].args, "\xFF");
    // The getter gives the id for the next post: 1 and 2 are used, so it reads 3.
    EXPECT_EQ(api_.RequestId(), 3);
}

// A post repeated with the same buffer pointer while the first is in flight is dropped silently:
// it sends nothing and its callback never runs.
TEST_F(ApiHelperTest, RepeatOfTheSameBufferInFlightIsDropped) {
    const ApiHelper::SharedBytes buffer = Buffer({0x08, 0x01});
    const ApiHelper::SharedBytes equal_bytes = Buffer({0x08, 0x01});
    int first = 0;
    int repeat = 0;
    int other = 0;
    // Gives each post its own counter, so the test can tell whose callback ran.
    auto count = [](int& counter) {
        return [&counter](bool, std::optional<BaseResponse>) { ++counter; };
    };
    const std::string url = store_.Url("/slow");
    api_.HttpPost<BaseResponse>(url, 103, buffer, count(first));
    api_.HttpPost<BaseResponse>(url, 103, buffer, count(repeat));
    // A different buffer is a different post even with the same bytes.
    api_.HttpPost<BaseResponse>(url, 103, equal_bytes, count(other));
    // Three calls leave two running, since only the second shares its buffer with an earlier one.
    EXPECT_EQ(api_.RunningCount(), 2u);

    // The store stays released from here on, so the later post to the same address is answered
    // without waiting.
    store_.Release();
    ASSERT_TRUE(PollUntil(client_, [&] { return first + other == 2; }));
    EXPECT_EQ(repeat, 0);
    EXPECT_EQ(store_.Forms().size(), 2u);
    EXPECT_EQ(api_.RunningCount(), 0u);

    // Once completed, the identity is free again.
    std::optional<Answer> again = Post(url, 103, buffer);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->success);
}

TEST_F(ApiHelperTest, DestroyedHelperCallsNobody) {
    int calls = 0;
    {
        // The inner scope destroys the helper while /slow still holds back the reply; client_
        // lives on and finishes the transfer.
        ApiHelper short_lived(client_);
        short_lived.HttpPost<BaseResponse>(store_.Url("/slow"), 103, Buffer({1}),
                                           [&](bool, std::optional<BaseResponse>) { ++calls; });
        client_.Poll();
    }
    store_.Release();
    // No callback is expected, so the wait is on the client's own count. By the time it reaches 0,
    // a stray callback would have had its chance to run.
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.RunningCount() == 0; }));
    EXPECT_EQ(calls, 0);
}

// Without a record type the callback gets the body bytes, and ErrorCode plays no part. Garbage
// therefore succeeds here though it fails in ReplyTable, while an empty body or an error status
// fails in both.
TEST_F(ApiHelperTest, RawFormHandsBackTheBody) {
    struct Case {
        const char* path;
        bool success;
        bool has_body;
    };
    const std::vector<Case> cases = {
        {"/reply/code1", true, true},
        {"/reply/garbage", true, true},  // raw bytes are not decoded
        {"/reply/empty", false, false},
        {"/reply/error500", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<std::pair<bool, bool>> answer;
        api_.HttpPost(store_.Url(c.path), std::nullopt, Buffer({1}),
                      [&](bool success, std::optional<ApiHelper::Bytes> body) {
                          answer = {success, body.has_value()};
                      });
        ASSERT_TRUE(PollUntil(client_, [&] { return answer.has_value(); }));
        EXPECT_EQ(answer->first, c.success);
        EXPECT_EQ(answer->second, c.has_body);
    }
}

// A null buffer leaves out the requestId part along with args. The server still records the post,
// as a form with default values.
TEST_F(ApiHelperTest, PostWithoutBytesSendsNoForm) {
    std::optional<Answer> answer = Post(store_.Url("/echo"), std::nullopt, nullptr);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->success);
    const std::vector<velmora_test::PostedForm> forms = store_.Forms();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_FALSE(forms[0].has_args);
    EXPECT_EQ(forms[0].request_id, "");
}

TEST(ApiHelperAddressTest, PlainHttpIsRefusedWithoutCallback) {
    engine::WebClient client;  // the game's settings: https only
    ApiHelper api(client);
    int calls = 0;
    api.HttpPost<BaseResponse>("http://127.0.0.1:9/container", 103, Buffer({1}),
                               [&](bool, std::optional<BaseResponse>) { ++calls; });
    // The refusal happens within the call itself, so nothing is running even before the first
    // poll.
    EXPECT_EQ(api.RunningCount(), 0u);
    // A few polls give a late callback the chance to show up. Callers must not wait for a callback
    // after a refused address.
    for (int i = 0; i < 3; ++i) client.Poll();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.RunningCount(), 0u);
}

}  // namespace
