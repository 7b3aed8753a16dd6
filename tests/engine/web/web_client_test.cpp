/*
 * Runs the web client against real sockets on the loopback address and checks what its callbacks
 * receive. The fixture starts a local HTTP server whose handlers stand for kinds of answer, such
 * as a cut body, a stalled reply or a redirect, and its fetch helper sends a request and polls
 * until a result arrives. Results are delivered while polling on the test's thread, but handlers
 * run on server threads, so the state they share sits behind mutexes. Tests on bare sockets cover
 * what that server cannot show, and the address tests need no peer at all.
 */
#include "engine/web/web_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/local_http_server.h"

namespace {

using engine::WebClient;
using engine::WebForm;
using engine::WebRequest;
using engine::WebResult;
using velmora_test::LocalHttpServer;
using velmora_test::PollUntil;

engine::WebClientOptions LoopbackOptions() {
    engine::WebClientOptions options;
    options.allow_loopback_http = true;
    return options;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing with known content also shows that the file exists.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the server saw of the last request, guarded for the handler threads.
struct Seen {
    // Hold this while reading the fields as well: they are written on a server thread.
    std::mutex mutex;
    httplib::Headers headers;
    httplib::MultipartFormDataMap files;  // by field name
    std::string method;
};

class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the tests of this fixture apart. The folder is emptied first
        // because a run that ended before TearDown may have left files in it.
        folder_ =
            std::filesystem::temp_directory_path() /
            ("velmora_web_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The handlers are registered before the server starts at the end of this function, since
        // its threads look them up from then on.
        auto& server = server_.Server();
        server.Get("/hello", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(seen_.mutex);
            seen_.headers = request.headers;
            seen_.method = request.method;
            response.set_content("hello", "text/plain");
        });
        server.Post("/form", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(seen_.mutex);
            seen_.headers = request.headers;
            seen_.method = request.method;
            seen_.files = request.files;
            response.set_content("ok", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(BigBody(), "application/octet-stream");
        });
        // Promises 1000 bytes, sends 500 and hangs up.
        server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                1000, "application/octet-stream",
                [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call, at offset 0, sends 500 bytes. The second arrives with offset
                    // 500 and returns false, which ends the connection with half of the promised
                    // length sent.
                    if (offset >= 500) return false;
                    const std::string half(500, 'x');
                    sink.write(half.data(), half.size());
                    return true;
                });
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            // Waiting releases the mutex, so the test's thread can take it to set the flag. Once
            // the flag is set, later requests to this address are answered at once.
            std::unique_lock lock(release_mutex_);
            // Bounded so a failing test cannot hang the server's shutdown.
            release_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
            response.set_content("late", "text/plain");
        });
        server.Get("/set", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie", "a=1; Path=/a");
            // Two cookies need two header lines of the same name. The headers are a multimap, so
            // this adds a line and does not replace the first.
            response.headers.emplace("Set-Cookie", "b=2; Path=/b");
            response.set_content("set", "text/plain");
        });
        // Sends back the Cookie header, or an empty body when there is none, so the reply shows
        // which cookies the client chose for that path.
        auto echo_cookie = [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Cookie"), "text/plain");
        };
        server.Get("/a/echo", echo_cookie);
        // A body of unknown length, so only the running count can stop it.
        server.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [](std::size_t offset, httplib::DataSink& sink) {
                                                      // After sixteen pieces of 16 KiB, done() closes the
                                                      // chunked body properly, so a client without a tight
                                                      // limit would see a complete reply.
                                                      if (offset >= 256 * 1024) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      const std::string piece(16 * 1024, 'y');
                                                      sink.write(piece.data(), piece.size());
                                                      return true;
                                                  });
        });
        server.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
            // Without a status argument the redirect is a 302.
            response.set_redirect("/hello");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        server.Post("/post-hop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello", 303);
        });
        // The same server under another host name.
        server.Get("/away", [this](const httplib::Request&, httplib::Response& response) {
            std::string url = server_.Url("/hello");
            url.replace(url.find("127.0.0.1"), 9, "localhost");
            response.set_redirect(url);
        });
        server.Get("/b/echo", echo_cookie);
        ASSERT_TRUE(server_.Start());
    }

    void TearDown() override {
        // Release comes first because stopping the server joins its threads, and a handler still
        // waiting in /slow would hold that up for as long as five seconds. The folder goes last,
        // once no handler is running.
        Release();
        server_.Stop();
        std::filesystem::remove_all(folder_);
    }

    void Release() {
        // The flag changes under the same mutex the handler checks it with, so a handler about to
        // wait cannot miss the wake-up. Calling this twice does no harm, and TearDown does so
        // after tests that released early.
        std::lock_guard lock(release_mutex_);
        released_ = true;
        release_.notify_all();
    }

    // The pattern repeats every 251 bytes, which does not line up with power-of-two buffers, so a
    // lost, doubled or swapped block changes the content. The handler and the tests both call this
    // function, so they agree on the bytes.
    static std::string BigBody() {
        std::string body(256 * 1024, '\0');
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
        return body;
    }

    // Sends and polls until the answer arrives.
    std::optional<WebResult> Fetch(WebRequest request) {
        std::optional<WebResult> result;
        client_.Send(std::move(request), [&](const WebResult& r) { result = r; });
        // The default budget is 1000 rounds of at most 10 ms waiting, about ten seconds. If it
        // runs out the test is marked failed and the result stays empty, so callers check it
        // before reading from it.
        EXPECT_TRUE(PollUntil(client_, [&] { return result.has_value(); }));
        return result;
    }

    // Members are destroyed in reverse order, so the mutexes and the flag that handlers use go
    // before the server does. TearDown therefore has to stop the server and join its threads
    // first.
    LocalHttpServer server_;
    WebClient client_{LoopbackOptions()};
    Seen seen_;
    std::filesystem::path folder_;
    std::mutex release_mutex_;
    std::condition_variable release_;
    bool released_ = false;
};

TEST_F(WebClientTest, GetDeliversBodyAndSendsHeaders) {
    WebRequest request = WebRequest::Get(server_.Url("/hello"));
    // The header with the empty value is sent here too but not checked, because the server's
    // parser drops it; the raw-socket test below covers it.
    request.headers = {{"___did", "device-1"}, {"___tag", ""}, {"___pp", "0.35"}};
    std::optional<WebResult> result = Fetch(request);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Succeeded());
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "hello");
    EXPECT_EQ(result->error, "");
    EXPECT_FLOAT_EQ(result->progress, 1.0f);

    std::lock_guard lock(seen_.mutex);
    EXPECT_EQ(seen_.method, "GET");
    // The count is asserted first, since reading through the iterator of a missing header would be
    // undefined.
    ASSERT_EQ(seen_.headers.count("___did"), 1u);
    EXPECT_EQ(seen_.headers.find("___did")->second, "device-1");
    EXPECT_EQ(seen_.headers.find("___pp")->second, "0.35");
}

// A listening socket on 127.0.0.1 and a free port (in `address`); -1 on failure.
int LoopbackListener(int backlog, sockaddr_in& address) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    // Zeroing also leaves the port at 0, which asks the system for a free one. getsockname then
    // writes the port it chose into the address, in network byte order, so users convert it with
    // ntohs.
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The caller gets no descriptor on failure, so it has to be closed here. On success the
        // caller closes it.
        close(listener);
        return -1;
    }
    return listener;
}

// cpp-httplib drops header lines with an empty value, so this one reads the
// raw request from a bare socket.
TEST(WebClientRawTest, HeaderWithEmptyValueIsStillSent) {
    sockaddr_in address{};
    const int listener = LoopbackListener(1, address);
    ASSERT_GE(listener, 0);
    timeval limit{5, 0};  // bounds accept and recv if the client never comes
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string received;
    std::thread peer([&] {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        // TCP may deliver the request in pieces, so it reads until the blank line that ends the
        // headers. A closed connection or the five-second limit ends the loop too.
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        // Content-Length matches the two bytes of "ok", so the client knows where the reply ends
        // without waiting for the close.
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        send(connection, reply.data(), reply.size(), 0);
        close(connection);
    });

    WebClient client(LoopbackOptions());
    WebRequest request =
        WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    request.headers = {{"___pp", "0"}, {"___tag", ""}};
    std::optional<WebResult> result;
    client.Send(request, [&](const WebResult& r) { result = r; });
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
    // Joined before the assertion below: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program. The join also makes `received` ready to read
    // on this thread.
    peer.join();
    close(listener);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "ok");
    // The search covers both headers in one piece, so it checks their order and that nothing
    // follows the colon of the empty one.
    EXPECT_NE(received.find("\r\n___pp: 0\r\n___tag:\r\n"), std::string::npos) << received;
}

TEST_F(WebClientTest, MultipartPostSendsTextAndByteFieldsAsGiven) {
    // Includes zero bytes, one of them at the end, so the content arrives whole only if it is sent
    // by length and not as a C string.
    const std::vector<std::uint8_t> bytes = {0x08, 0x00, 0xFF, 0x0D, 0x0A, 0x2D, 0x2D, 0x00};
    WebForm form;
    form.AddField("requestId", "7");
    form.AddBinaryData("args", bytes);
    WebRequest request = WebRequest::Post(server_.Url("/form"), form);
    request.headers = {{"X-Extra", "yes"}};
    std::optional<WebResult> result = Fetch(request);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Succeeded()) << result->error;
    EXPECT_EQ(result->body, "ok");

    std::lock_guard lock(seen_.mutex);
    EXPECT_EQ(seen_.method, "POST");
    EXPECT_EQ(seen_.headers.find("X-Extra")->second, "yes");
    // libcurl can add "Expect: 100-continue" to a POST and hold the body back until the server
    // agrees, so the request must go out without that header.
    EXPECT_EQ(seen_.headers.count("Expect"), 0u);
    ASSERT_EQ(seen_.files.size(), 2u);
    ASSERT_EQ(seen_.files.count("requestId"), 1u);
    ASSERT_EQ(seen_.files.count("args"), 1u);
    const auto& text = seen_.files.find("requestId")->second;
    EXPECT_EQ(text.name, "requestId");
    EXPECT_EQ(text.content, "7");
    EXPECT_EQ(text.filename, "");
    const auto& args = seen_.files.find("args")->second;
    EXPECT_EQ(args.name, "args");
    // Built from iterators, so the zero bytes count and the comparison covers the full eight
    // bytes.
    EXPECT_EQ(args.content, std::string(bytes.begin(), bytes.end()));
    // The caller gave no file name, so this is the client's default for byte fields. A text field
    // has no file name, as checked above.
    EXPECT_EQ(args.filename, "file.dat");
    EXPECT_EQ(args.content_type, "application/octet-stream");
}

TEST_F(WebClientTest, GetIntoFileMovesTheBodyIntoPlace) {
    const std::filesystem::path path = folder_ / "bundle.tmp";
    std::optional<WebResult> result = Fetch(WebRequest::GetToFile(server_.Url("/big"), path));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Succeeded()) << result->error;
    EXPECT_EQ(result->file_path, path.string());
    EXPECT_EQ(result->body, "");  // never held in memory
    EXPECT_FLOAT_EQ(result->progress, 1.0f);
    EXPECT_EQ(ReadFile(path), BigBody());
    // The body is collected under the target's name plus ".part" and takes the real name at the
    // end, so a reader of the target never finds a half-written file there.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST_F(WebClientTest, FailedFileDownloadLeavesTheOldFileAndNoPartial) {
    const std::filesystem::path path = folder_ / "bundle.tmp";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the request starts.
    std::ofstream(path) << "old copy";
    std::optional<WebResult> result = Fetch(WebRequest::GetToFile(server_.Url("/missing"), path));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->done);  // the server answered
    // `done` tells that an answer arrived in full, while Succeeded() also looks at the status, so
    // a 404 is done but has not succeeded.
    EXPECT_FALSE(result->Succeeded());
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->error, "HTTP 404");
    EXPECT_EQ(result->file_path, "");
    EXPECT_EQ(ReadFile(path), "old copy");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST_F(WebClientTest, CutDownloadReportsItsProgressAndKeepsNoPartial) {
    const std::filesystem::path path = folder_ / "bundle.tmp";
    std::optional<WebResult> result = Fetch(WebRequest::GetToFile(server_.Url("/cut"), path));
    ASSERT_TRUE(result);
    // Unlike the 404 above, the answer itself is incomplete here, so `done` stays false although
    // the server did reply.
    EXPECT_FALSE(result->done);
    EXPECT_FALSE(result->error.empty());
    // 500 of the promised 1000 bytes arrived.
    EXPECT_FLOAT_EQ(result->progress, 0.5f);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST_F(WebClientTest, DownloadIntoMissingFolderFailsWithItsReason) {
    const std::filesystem::path path = folder_ / "no_such_folder" / "file.tmp";
    std::optional<WebResult> result = Fetch(WebRequest::GetToFile(server_.Url("/big"), path));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->done);
    // The client does not create missing folders. The failure is local, so `done` is false even
    // though the server could have answered.
    EXPECT_NE(result->error.find("cannot write the download file"), std::string::npos);
}

TEST_F(WebClientTest, RepliesStayWithinTheirLimitsAndRedirectsOnTheirHost) {
    // Builds a GET and lets the caller change its limits in place before the request is copied
    // into the table.
    auto get = [this](const char* path, auto adjust) {
        WebRequest request = WebRequest::Get(server_.Url(path));
        adjust(request.limits);
        return request;
    };
    auto as_is = [](engine::WebLimits&) {};
    struct Case {
        const char* name;
        WebRequest request;
        bool succeeds;
        std::string body;   // when it succeeds
        std::string error;  // in the error when it does not
    };
    // The limit is inclusive: 262144 bytes pass a limit of 262144. /big states its length up
    // front, while /stream does not, so there the count has to pass 102400 first, which happens in
    // the seventh 16 KiB piece. The default limits allow both the large reply and a redirect on
    // the same host.
    const std::vector<Case> cases = {
        {"a reply within the default limit", get("/big", as_is), true, BigBody(), ""},
        {"a reply of exactly the limit",
         get("/big", [](engine::WebLimits& l) { l.max_reply_bytes = 256 * 1024; }), true, BigBody(),
         ""},
        {"a reply whose length is over the limit",
         get("/big", [](engine::WebLimits& l) { l.max_reply_bytes = 1000; }), false, "",
         "reply larger than 1000 bytes"},
        {"a reply of unknown length that grows past the limit",
         get("/stream", [](engine::WebLimits& l) { l.max_reply_bytes = 100 * 1024; }), false, "",
         "reply larger than 102400 bytes"},
        {"a reply that never comes",
         get("/slow", [](engine::WebLimits& l) { l.total_timeout_ms = 200; }), false, "",
         "timed out"},
        {"a redirect on the same host", get("/hop", as_is), true, "hello", ""},
        {"a redirect to another host", get("/away", as_is), false, "",
         "redirect to another host refused: http://localhost:"},
        {"a redirect loop", get("/loop", as_is), false, "", "more than 5 redirects"},
        {"a POST redirected with 303 goes on as a GET",
         WebRequest::Post(server_.Url("/post-hop"), WebForm()), true, "hello", ""},
    };
    for (const Case& c : cases) {
        // The cases share one client, so this also checks that it keeps working after a refused,
        // oversized or timed-out request.
        std::optional<WebResult> result = Fetch(c.request);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->Succeeded(), c.succeeds) << c.name << ": " << result->error;
        if (c.succeeds) {
            EXPECT_EQ(result->body, c.body) << c.name;
        } else {
            EXPECT_TRUE(result->body.empty()) << c.name << ": no partial reply is kept";
            EXPECT_NE(result->error.find(c.error), std::string::npos)
                << c.name << ": " << result->error;
        }
    }
    Release();  // the stalled handler may finish now
}

TEST_F(WebClientTest, OversizedFileDownloadLeavesNoFile) {
    const std::filesystem::path target = folder_ / "table.csv";
    WebRequest request = WebRequest::GetToFile(server_.Url("/stream"), target.string());
    // Two pieces of 16 KiB fit exactly, and the third goes over, so part of the body has already
    // arrived when the download is given up.
    request.limits.max_reply_bytes = 32 * 1024;
    std::optional<WebResult> result = Fetch(request);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Succeeded());
    EXPECT_EQ(result->error, "reply larger than 32768 bytes");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
}

// A listener whose backlog is full drops new connection attempts, so the
// client waits for a connection that never completes.
TEST(WebClientRawTest, ConnectionThatNeverCompletesTimesOut) {
    sockaddr_in address{};
    const int listener = LoopbackListener(0, address);
    ASSERT_GE(listener, 0);
    std::vector<int> fillers;
    // With a backlog of 0 Linux still queues one finished connection. Nobody accepts, so a few
    // extra attempts make sure the queue is full before the client tries.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so connect returns at once. A blocking call would stall this thread as
        // soon as the queue was full.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        (void)connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }

    WebClient client(LoopbackOptions());
    WebRequest request =
        WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    request.limits.connect_timeout_ms = 200;
    std::optional<WebResult> result;
    client.Send(request, [&](const WebResult& r) { result = r; });
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
    // The fillers stay open until the client has its result, because they are what keeps the queue
    // full.
    for (const int filler : fillers) close(filler);
    close(listener);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->done);
    // libcurl words it "Failed to connect ... Timeout was reached" or
    // "Connection timeout after ...", depending on where the wait was cut.
    std::string error = result->error;
    // tolower needs a value that fits an unsigned char, so a plain char that may be negative is
    // converted first. Lower case lets one search match either wording.
    for (char& c : error) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(error.find("connect"), std::string::npos) << result->error;
    EXPECT_NE(error.find("timeout"), std::string::npos) << result->error;
}

TEST_F(WebClientTest, ClosedPortReportsTheConnectError) {
    // Starting and stopping a second server yields a port that was free a moment ago, which no
    // fixed number could promise. The URL is taken while the server still runs.
    LocalHttpServer closed;
    ASSERT_TRUE(closed.Start());
    const std::string url = closed.Url("/hello");
    closed.Stop();  // the port is free again and nobody listens on it

    std::optional<WebResult> result = Fetch(WebRequest::Get(url));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->done);
    EXPECT_EQ(result->status, 0);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(result->error.find("onnect"), std::string::npos) << result->error;
    EXPECT_FLOAT_EQ(result->progress, 0.0f);
}

TEST_F(WebClientTest, CookiesAreClearedOnlyForTheMatchingAddress) {
    ASSERT_TRUE(Fetch(WebRequest::Get(server_.Url("/set"))));
    // Both cookies come from one reply but differ in path, so the client must send back only the
    // one whose path covers the address.
    EXPECT_EQ(Fetch(WebRequest::Get(server_.Url("/a/echo")))->body, "a=1");
    EXPECT_EQ(Fetch(WebRequest::Get(server_.Url("/b/echo")))->body, "b=2");

    // Clearing goes by what would be sent to this address: a=1 has the path /a and goes, b=2 has
    // /b and stays.
    client_.ClearCookies(server_.Url("/a/echo"));
    EXPECT_EQ(Fetch(WebRequest::Get(server_.Url("/a/echo")))->body, "");
    EXPECT_EQ(Fetch(WebRequest::Get(server_.Url("/b/echo")))->body, "b=2");

    client_.ClearCookies("not an address");  // ignored, nothing lost
    EXPECT_EQ(Fetch(WebRequest::Get(server_.Url("/b/echo")))->body, "b=2");
}

TEST_F(WebClientTest, CancelledRequestIsNeverDelivered) {
    int calls = 0;
    const engine::WebRequestId id =
        client_.Send(WebRequest::Get(server_.Url("/slow")), [&](const WebResult&) { ++calls; });
    // Polling once gets the transfer under way, so the cancel below hits a running request and not
    // merely a queued one.
    client_.Poll();
    EXPECT_TRUE(client_.IsRunning(id));
    EXPECT_TRUE(client_.Cancel(id));
    EXPECT_FALSE(client_.IsRunning(id));
    // The id is spent after the first cancel, so a second one reports that there was nothing to
    // stop.
    EXPECT_FALSE(client_.Cancel(id));
    // Lets the handler finish now; its late answer belongs to a request the client has already
    // dropped.
    Release();
    // A request after it proves the client still polls; the cancelled one stays silent.
    std::optional<WebResult> later = Fetch(WebRequest::Get(server_.Url("/hello")));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->body, "hello");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client_.RunningCount(), 0u);
}

TEST_F(WebClientTest, CallbackCancellingAFinishedRequestStopsItsDelivery) {
    // Refused addresses finish together on the next Poll, so both results are
    // waiting for delivery when the first callback runs.
    std::vector<int> calls;
    // Captured by reference, because the first callback is written before the second request has
    // an id. It is filled in before Poll, which is when callbacks run.
    engine::WebRequestId second = 0;
    client_.Send(WebRequest::Get("http://example.invalid/one"), [&](const WebResult&) {
        calls.push_back(1);
        client_.Cancel(second);
    });
    second = client_.Send(WebRequest::Get("http://example.invalid/two"),
                          [&](const WebResult&) { calls.push_back(2); });
    client_.Poll();
    // Results are delivered in the order sent, and the client looks again before each delivery
    // whether the request still stands, so the second callback is skipped.
    EXPECT_EQ(calls, std::vector<int>{1});
}

// The Tracked base is what lets a Handle notice that the object has been destroyed.
struct Listener : engine::Tracked {};

TEST_F(WebClientTest, DeliveryFollowsTheListenersLife) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed listener" : "live listener");
        auto listener = std::make_unique<Listener>();
        int calls = 0;
        client_.Send(WebRequest::Get(server_.Url("/hello")),
                     engine::Handle<engine::Tracked>(listener.get()),
                     [&](const WebResult&) { ++calls; });
        // Destroyed after sending but before any poll, so the handle has expired by the time the
        // result is ready.
        if (destroy) listener.reset();
        // Waits for the running count and not for the callback, since with a destroyed listener no
        // callback comes.
        ASSERT_TRUE(PollUntil(client_, [&] { return client_.RunningCount() == 0; }));
        EXPECT_EQ(calls, destroy ? 0 : 1);
    }
}

TEST_F(WebClientTest, DestroyingTheClientEndsTransfersSilently) {
    int calls = 0;
    {
        // Lives in an inner scope so that it is destroyed while /slow still holds its answer back.
        // The counter sits outside, as the callback refers to it.
        WebClient client(LoopbackOptions());
        client.Send(WebRequest::GetToFile(server_.Url("/slow"), folder_ / "x"),
                    [&](const WebResult&) { ++calls; });
        client.Poll();
    }
    Release();
    EXPECT_EQ(calls, 0);
    // Ending the transfer early also has to remove its partial file.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.part"));
}

TEST(WebClientAddressTest, OnlyHttpsUnlessLoopbackIsAllowed) {
    struct Case {
        const char* url;
        bool allow_loopback;
        bool accepted;
    };
    const Case cases[] = {
        {"https://backend.example.com/container", false, true},
        {"HTTPS://backend.example.com/", false, true},
        {"http://backend.example.com/", false, false},
        {"http://127.0.0.1:8080/x", false, false},
        {"http://127.0.0.1:8080/x", true, true},
        {"http://backend.example.com/", true, false},
        {"http://localhost:8080/", true, false},
        {"ftp://127.0.0.1/", true, false},
        {"file:///etc/passwd", true, false},
        {"not an address", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::WebClientOptions options;
        options.allow_loopback_http = c.allow_loopback;
        WebClient client(options);
        // CheckAddress returns a value when it refuses an address and an empty optional when it
        // accepts one, hence the negation.
        EXPECT_EQ(!client.CheckAddress(c.url).has_value(), c.accepted);
        if (c.accepted) continue;
        // A refused address is reported through the callback, never from Send.
        std::optional<WebResult> result;
        client.Send(WebRequest::Get(c.url), [&](const WebResult& r) { result = r; });
        // Still empty right after Send, so a caller can store the request's id before its callback
        // runs. A single Poll then delivers the refusal.
        EXPECT_FALSE(result);
        client.Poll();
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->done);
        EXPECT_FALSE(result->error.empty());
    }
}

TEST_F(WebClientTest, HeaderWithALineBreakIsRefused) {
    WebRequest request = WebRequest::Get(server_.Url("/hello"));
    // If it were sent as given, the line break would end this header and the rest would reach the
    // server as a header of its own.
    request.headers = {{"___tag", "a\r\nInjected: 1"}};
    std::optional<WebResult> result = Fetch(request);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->done);
    // The request fails as a whole and the reason arrives through the callback; the value is not
    // trimmed and sent anyway.
    EXPECT_NE(result->error.find("not a valid header"), std::string::npos);
}

}  // namespace
