// Task groups, results and listeners, the retry wait, and content tasks
// against a download service this test runs on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <any>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/assets/bundles.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/crypto/base64.h"
#include "engine/device/device.h"
#include "engine/files/files.h"
#include "engine/files/paths.h"
#include "engine/web/local_http_server.h"
#include "framework/assets/stream_asset_helper.h"
#include "framework/tasks/content_task.h"
#include "framework/tasks/request_task.h"

namespace {

namespace fs = std::filesystem;
using Halcyra::Tasks::BaseTask;
using Halcyra::Tasks::ContentTask;
using Halcyra::Tasks::DownloadStyle;
using Halcyra::Tasks::RequestTask;
using Halcyra::Tasks::RetryWaitSeconds;
using Halcyra::Tasks::TaskState;

// One scratch data folder and shipped folder per test program: the engine
// binds its resources to the shipped folder on first use. "listed.txt" is on
// the shipped-file list, "unlisted.txt" sits in the folder without being on it.
fs::path Scratch() {
    // The lambda runs on the first call only, and later calls return the same folder, so files
    // that one test writes are still there for the next test in the program.
    static const fs::path folder = [] {
        // The process id keeps two runs of this program apart; anything an earlier process with
        // the same id left behind is removed before the folders are made.
        fs::path f = fs::temp_directory_path() / ("velmora_tasks_" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f / "shipped" / "resources");
        fs::create_directories(f / "data");
        engine::Paths::SetShippedFolder(f / "shipped");
        engine::Paths::SetDataFolder(f / "data");
        engine::Files::WriteText(f / "shipped" / "resources" / "builds_files_both.txt",
                                 "listed.txt\n");
        engine::Files::WriteText(f / "shipped" / "listed.txt", "shipped text");
        engine::Files::WriteText(f / "shipped" / "unlisted.txt", "not on the list");
        // One level above the data folder, so that "../outside.txt" names a file that really
        // exists and a Read of it still has to come back empty.
        engine::Files::WriteText(f / "outside.txt", "outside the data folder");
        Halcyra::Helpers::StreamAssetHelper::ResetForTests();
        // Removes the scratch tree at program exit. It keeps its own copy of the path because the
        // static folder finishes construction after this object and is therefore destroyed before
        // it.
        struct Cleanup {
            fs::path path;
            ~Cleanup() {
                // The overload with an error code reports a failed removal instead of throwing; an
                // exception leaving a destructor would end the program.
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        };
        static Cleanup cleanup{f};
        return f;
    }();
    return folder;
}

// Gives each test a fresh headless app and a reset frame clock. Time moves only when a test runs
// frames, so waits of many seconds pass without real delay.
class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // The folders are bound before the app is built, so nothing the app starts can look in
        // another place.
        Scratch();
        engine::FrameClock::Get().Reset();
        app_ = std::make_unique<engine::App>(engine::AppOptions::Headless());
    }
    void TearDown() override { app_.reset(); }

    // Frames of `delta` seconds until `seconds` have passed.
    void Run(float seconds, float delta = 0.25f) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient just under a whole number
        // does not lose a frame. Run(2.5f) gives 10 frames and Run(0.25f) gives one.
        const int frames = static_cast<int>(seconds / delta + 0.5f);
        for (int i = 0; i < frames; ++i) app_->RunFrame(delta);
    }

    std::unique_ptr<engine::App> app_;
};

// --- Groups, Reload, listeners and null results ---------------------------------

engine::Routine AnswerAfter(std::vector<std::string>* log, std::string name, float seconds,
                            std::any value, RequestTask::Completion done) {
    // The name, value and completion are copied or moved into the coroutine frame and so outlast
    // the wait. The log is only a pointer and must stay alive for as long as frames are run.
    log->push_back("start " + name);
    const engine::WaitInstruction wait =
        engine::WaitForSeconds(seconds);  // named: see content_task.cpp
    co_await wait;
    // Logged before the result is handed over, so anything that the result sets off, such as the
    // start of the next task, comes later in the log.
    log->push_back("end " + name);
    done(std::move(value));
}

// A request that logs its start and end and answers `value` after `seconds`.
RequestTask::RequestFunction Answer(std::vector<std::string>* log, std::string name, float seconds,
                                    std::any value) {
    // Captures by copy and passes fresh copies to each coroutine, so a reloaded task can call the
    // same function again and get the same answer.
    return [=](RequestTask::Completion done) {
        return AnswerAfter(log, name, seconds, value, std::move(done));
    };
}

// Tells three outcomes apart: no result at all, a string, and a value of another type. The pointer
// form of any_cast gives null on a type mismatch instead of throwing.
std::string TextOf(const std::optional<std::any>& result) {
    if (!result) return "<null>";
    if (const auto* text = std::any_cast<std::string>(&*result)) return *text;
    return "<other>";
}

// Groups are told apart by the third argument of Create: a, b and c share "requests" and queue up,
// while d has "elsewhere" to itself and runs beside them.
TEST_F(TaskTest, GroupRunsOneTaskAtATimeInOrderWhileOtherGroupsRunAlongside) {
    std::vector<std::string> log;
    RequestTask* a = RequestTask::Create("a", Answer(&log, "a", 1, std::string("A")), "requests");
    RequestTask* b = RequestTask::Create("b", Answer(&log, "b", 1, std::string("B")), "requests");
    RequestTask* c = RequestTask::Create("c", Answer(&log, "c", 1, std::string("C")), "requests");
    RequestTask::Create("d", Answer(&log, "d", 0.5f, std::string("D")), "elsewhere");
    // Tasks of one group hang under one parent object that carries the group's name.
    EXPECT_EQ(a->GetObject()->Parent(), b->GetObject()->Parent());
    EXPECT_EQ(a->GetObject()->Parent()->Name(), "requests");
    EXPECT_TRUE(a->GetObject()->Parent()->Persistent());
    EXPECT_EQ(a->GetObject()->Name(), "Content: a");

    Run(0.25f);
    // A single frame is enough for the first task of each group to start; b and c stay Ready
    // because a holds their group.
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "start d"}));
    EXPECT_EQ(a->State(), TaskState::Running);
    EXPECT_EQ(b->State(), TaskState::Ready);
    EXPECT_EQ(c->State(), TaskState::Ready);

    // Three waits of 1 s in a row need a little over 3 s, and with the first frame 3.75 s have
    // passed by the end. d needs only 0.5 s, so it ends before a does.
    Run(3.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "start d", "end d", "end a", "start b",
                                             "end b", "start c", "end c"}));
    for (RequestTask* task : {a, b, c}) EXPECT_EQ(task->State(), TaskState::Completed);
    EXPECT_EQ(TextOf(c->DefaultT()), "C");
}

TEST_F(TaskTest, ReloadRunsACompletedTaskAgainInItsTurn) {
    std::vector<std::string> log;
    int a_results = 0;
    RequestTask* a = RequestTask::Create("a", Answer(&log, "a", 1, std::string("A")), "requests");
    RequestTask* b = RequestTask::Create("b", Answer(&log, "b", 1, std::string("B")), "requests");
    // Counts results over both runs, so the total of 2 below means one report for the first run
    // and one for the reload.
    a->Changed().AddListener([&](BaseTask*, const std::optional<std::any>&) { ++a_results; });
    Run(2.5f);
    ASSERT_EQ(b->State(), TaskState::Completed);
    // Drops the entries of the first run, so the log shows only what the reloads cause.
    log.clear();

    // b starts at once; a, reloaded while b runs, waits for b.
    b->Reload();
    EXPECT_EQ(b->State(), TaskState::Running);
    a->Reload();
    EXPECT_EQ(a->State(), TaskState::Ready);
    b->Reload();  // a running task is left alone
    // No frame has run since the log was cleared, so the single entry shows that Reload on an idle
    // group starts the request inside the call, and that the second b->Reload() started nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"start b"}));

    Run(2.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start b", "end b", "start a", "end a"}));
    EXPECT_EQ(a_results, 2);
    EXPECT_EQ(a->State(), TaskState::Completed);
    Run(2);
    EXPECT_EQ(log.size(), 4u);  // nothing Ready: the group is idle
}

TEST_F(TaskTest, ListenerAddedToACompletedTaskHearsTheResultAtOnce) {
    std::vector<std::string> log;
    std::vector<std::string> heard;
    // Builds a listener that notes who heard which result. The inner lambda copies who, since the
    // reference would dangle once record returns, but refers to heard, which lives as long as the
    // test.
    auto record = [&heard](const std::string& who) {
        return [&heard, who](BaseTask* task, const std::optional<std::any>& result) {
            heard.push_back(who + " " + task->TaskId() + "=" + TextOf(result));
        };
    };
    RequestTask* a = RequestTask::Create("a", Answer(&log, "a", 1, std::string("A")), "requests");
    const engine::ListenerToken early = a->AddListener(record("early"));
    EXPECT_TRUE(heard.empty());  // not completed yet: nothing to hear
    Run(1.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"early a=A"}));

    // No frame runs between this call and the check, so the stored result has to be delivered from
    // within AddListener.
    a->AddListener(record("late"));
    EXPECT_EQ(heard, (std::vector<std::string>{"early a=A", "late a=A"}));

    EXPECT_EQ(a->AddListener(nullptr), 0u);
    a->RemoveListener(0);  // a null listener's token: ignored
    a->RemoveListener(early);
    heard.clear();
    a->Reload();
    Run(1.5f);
    // The token removed only the early listener; the late one stays registered and hears the
    // reload as well.
    EXPECT_EQ(heard, (std::vector<std::string>{"late a=A"}));
    a->RemoveAllListeners();
    a->Reload();
    Run(1.5f);
    // The list was not cleared this time, so a size of 1 means the last run added nothing after
    // all listeners were removed.
    EXPECT_EQ(heard.size(), 1u);
}

// Covers two ways to end without a value: a request that answers an empty std::any, and a task
// with no request function. Neither may block the task queued behind it.
TEST_F(TaskTest, NullResultEndsTheTaskSoTheGroupMovesOn) {
    std::vector<std::string> log;
    std::vector<std::string> heard;
    RequestTask* empty = RequestTask::Create("empty", Answer(&log, "empty", 1, std::any()), "g");
    RequestTask* none = RequestTask::Create("none", nullptr, "g");
    RequestTask* next = RequestTask::Create("next", Answer(&log, "next", 1, std::string("N")), "g");
    empty->Changed().AddListener(
        [&](BaseTask*, const std::optional<std::any>& result) { heard.push_back(TextOf(result)); });
    // The first and last tasks wait 1 s each and the one between has nothing to wait for, so 2.5 s
    // covers all three.
    Run(2.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"<null>"}));
    EXPECT_EQ(empty->State(), TaskState::Completed);
    // The empty std::any is turned into a result that is absent; were it stored as it stands,
    // TextOf would have given "<other>" above.
    EXPECT_FALSE(empty->DefaultT().has_value());
    EXPECT_EQ(none->State(), TaskState::Completed);
    EXPECT_EQ(next->State(), TaskState::Completed);
    EXPECT_EQ(TextOf(next->DefaultT()), "N");
}

TEST_F(TaskTest, CreateFindsTheExistingTask) {
    ContentTask* read = ContentTask::Create("levels/a.txt", DownloadStyle::Read);
    EXPECT_EQ(ContentTask::Create("levels/a.txt", DownloadStyle::Read), read);
    // The style is part of a content task's identity: the same id with another style gives a
    // second task under another parent.
    ContentTask* download = ContentTask::Create("levels/a.txt", DownloadStyle::Download);
    EXPECT_NE(download, read);
    EXPECT_EQ(read->GetObject()->Name(), "Content: levels/a.txt = Read");
    EXPECT_EQ(read->GetObject()->Parent()->Name(), "Content:Read");
    EXPECT_EQ(download->GetObject()->Parent()->Name(), "Content:Download");
    EXPECT_EQ(read->TaskId(), "levels/a.txt");
    EXPECT_EQ(read->style(), DownloadStyle::Read);

    RequestTask* r = RequestTask::Create("r", nullptr, "one");
    EXPECT_EQ(RequestTask::Create("r", nullptr, "another"), r);  // found by path, any group
    EXPECT_EQ(RequestTask::Find("r"), r);
    EXPECT_EQ(RequestTask::Find("missing"), nullptr);
}

// --- The retry wait ----------------------------------------------------------------

TEST(RetryWait, SeriesCapsAtThreeHundredForAnyCount) {
    // The uncapped values fit 12 + 3^(n+1): 2 failures give 12 + 27 = 39 and 4 give 12 + 243 =
    // 255, while 5 would give 741 and is held at 300. The huge counts check that the growth cannot
    // overflow past the cap, and negative counts are treated as zero.
    const std::vector<std::pair<int, float>> cases = {
        {0, 15},   {1, 21},   {2, 39},        {3, 93},        {4, 255}, {5, 300},      {6, 300},
        {20, 300}, {40, 300}, {1000000, 300}, {INT_MAX, 300}, {-1, 15}, {INT_MIN, 15},
    };
    for (const auto& [failures, seconds] : cases) {
        // Exact comparison of floats works here because small whole numbers have exact float
        // values.
        EXPECT_EQ(RetryWaitSeconds(failures), seconds) << failures;
    }
}

TEST_F(TaskTest, EachWaitCountsAFailureAndAResultClearsThem) {
    RequestTask* task = RequestTask::Create("retry", nullptr, "waits");
    std::vector<float> waits;
    // Each call returns the wait for the failures counted so far and then adds one. The first call
    // therefore gives 15 for zero failures, and after seven calls the count is 7.
    for (int i = 0; i < 7; ++i) waits.push_back(task->GetWaitForSeconds());
    EXPECT_EQ(waits, (std::vector<float>{15, 21, 39, 93, 255, 300, 300}));
    EXPECT_EQ(task->DelayNumber(), 7);
    // Delivering a result resets the count, so the next wait is back at the first step of 15 s.
    task->Invoke(std::any(1));
    EXPECT_EQ(task->DelayNumber(), 0);
    EXPECT_EQ(task->GetWaitForSeconds(), 15);
}

// --- Content tasks against a local download service ---------------------------------

enum class Reply {
    Good,     // {"url": <the file's address>}
    Refuse,   // HTTP 500
    Empty,    // 200 with no body
    NoUrl,    // a JSON object naming the file under another member
    NotJson,  // an HTML page
    BadFile,  // {"url": <an address that answers 404>}
};

// One request as the service saw it: the part of the address after "/svc/" and the recorded
// headers.
struct ServiceCall {
    std::string path;
    std::map<std::string, std::string> headers;  // only those sent
};

// Plays both halves of a download. "/svc/<id>" answers JSON naming an address under "/files/", and
// that address returns "downloaded <id>". The handlers run on server threads while the tests run
// frames, so the state they share is guarded by mutex_.
class DownloadServiceTest : public TaskTest {
protected:
    // The order counts: the header test compares the task's own list with this array, element by
    // element.
    static constexpr const char* kHeaderNames[] = {"___did", "___pid", "___pf", "___cv",
                                                   "___sv",  "___aid", "___pp", "___tag"};

    // The base class goes first because it creates app_, to which the polling hook is added at the
    // end. The routes are registered before the server starts.
    void SetUp() override {
        TaskTest::SetUp();
        server_.Server().Get(R"(/svc/(.*))", [this](const httplib::Request& request,
                                                    httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            ServiceCall call{request.matches[1], {}};
            for (const char* name : kHeaderNames) {
                if (request.has_header(name)) call.headers[name] = request.get_header_value(name);
            }
            // Recorded before the plan is consulted, so nth is at least 1 and the index below
            // cannot fall under zero.
            calls_.push_back(call);
            // The plan counts from the calls made since it was set.
            const std::size_t nth = calls_.size() - plan_start_;
            // The last entry repeats once the plan runs out. With Plan({Refuse, Good}) set after 4
            // calls, the 5th call has nth 1 and is refused, the 6th has nth 2 and succeeds, and
            // the 7th is held at entry 2 and succeeds too.
            const Reply reply =
                plan_.empty() ? Reply::Good : plan_[std::min(nth, plan_.size()) - 1];
            const std::string file = base_ + "/files/" + call.path;
            switch (reply) {
                case Reply::Good:
                    response.set_content("{\"url\": \"" + file + "\"}", "application/json");
                    break;
                case Reply::Refuse: response.status = 500; break;
                case Reply::Empty: break;
                case Reply::NoUrl:
                    // The member differs from "url" only in the case of one letter, so the task
                    // must match the name exactly to treat this as a failure.
                    response.set_content("{\"Url\": \"" + file + "\"}", "application/json");
                    break;
                case Reply::NotJson:
                    response.set_content("<html>maintenance</html>", "text/html");
                    break;
                case Reply::BadFile:
                    // No route is registered for "/gone", so the service request succeeds and the
                    // file request then gets a 404.
                    response.set_content("{\"url\": \"" + base_ + "/gone\"}", "application/json");
                    break;
            }
        });
        server_.Server().Get(
            R"(/files/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++file_calls_;
                response.set_content("downloaded " + std::string(request.matches[1]), "text/plain");
            });
        ASSERT_TRUE(server_.Start());
        {
            // The server is already running here, and its handlers read base_ under this same
            // lock.
            std::lock_guard<std::mutex> lock(mutex_);
            base_ = server_.Url("");
        }
        WriteServerConfig(server_.Url("/svc/"));
        // The option lets this client use the plain http addresses of the local server, which a
        // client with default settings refuses.
        client_ = std::make_unique<engine::WebClient>(engine::WebClientOptions{true});
        ContentTask::SetWebClient(client_.get());
        // Polling is tied to the frame, so transfers make progress in the tasks' eyes only while
        // the test runs frames.
        app_->AddPhaseHook(engine::FramePhase::Input, [this] { client_->Poll(); });
    }
    void TearDown() override {
        app_.reset();  // tasks cancel their requests while the client is still there
        // The tasks hold a plain pointer to the client, so it is cleared before the client is
        // destroyed.
        ContentTask::SetWebClient(nullptr);
        client_.reset();
        // server_ is declared first and would be destroyed last, after the mutex and the lists its
        // handlers use. Stopping it here ends the handlers while those members still exist.
        server_.Stop();
    }

    static void WriteServerConfig(const std::string& path) {
        engine::Files::WriteText(Scratch() / "shipped" / "resources" / "server_config.json",
                                 "{\"DownloadServerPath\": \"" + path + "\"}");
        engine::FreeUnreferencedAssets();  // the next lookup reads the new text
    }

    // Frames of 0.25 s until done() holds; waits for the network only while
    // a request is in flight, so long retry waits cost no real time.
    // The game clock stands still while a transfer is in flight: the fixture answers in
    // real time, and a loaded machine must not stretch the waits the tests measure.
    bool RunUntil(const std::function<bool()>& done, int frames = 4000) {
        for (int i = 0; i < frames; ++i) {
            // The inner loop is bounded, so a transfer that never finishes cannot hang the test;
            // after the last round the clock moves on by one frame anyway.
            for (int spin = 0; spin < 4000 && client_->RunningCount() > 0; ++spin) {
                client_->WaitForActivity(5);
                // A frame of zero length polls the client and lets tasks react without adding game
                // time. done() is checked right after it, so a result is seen before the clock
                // moves.
                app_->RunFrame(0.0f);
                if (done()) return true;
            }
            app_->RunFrame(0.25f);
            if (done()) return true;
        }
        return false;
    }
    std::size_t CallCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_.size();
    }
    // Returns a copy, so the caller can inspect the calls without holding the lock.
    std::vector<ServiceCall> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void Plan(std::vector<Reply> plan) {
        std::lock_guard<std::mutex> lock(mutex_);
        plan_ = std::move(plan);
        // Calls made earlier in the same test are left out of the new plan's count.
        plan_start_ = calls_.size();
    }

    velmora_test::LocalHttpServer server_;
    std::unique_ptr<engine::WebClient> client_;
    std::mutex mutex_;
    std::string base_;
    std::vector<ServiceCall> calls_;
    std::vector<Reply> plan_;
    std::size_t plan_start_ = 0;
    int file_calls_ = 0;
};

// One row of the style table. service_calls counts requests to "/svc/" only, not the file
// transfers that follow.
struct StyleCase {
    const char* name;
    DownloadStyle style;
    const char* task_id;
    const char* data_text;           // written to the data folder first; null: none there
    std::vector<std::string> heard;  // what Changed reports, in order
    int service_calls;
};

TEST_F(DownloadServiceTest, EachStyleReadsAndDownloadsAsItSays) {
    // All rows run in one app, so each uses an id of its own; a repeated id and style would find
    // the task that has already completed.
    const std::vector<StyleCase> cases = {
        {"local copy wins",
         DownloadStyle::ReadOrDownload,
         "rod/present.txt",
         "local text",
         {"local text"},
         0},
        {"no local copy",
         DownloadStyle::ReadOrDownload,
         "rod/absent.txt",
         nullptr,
         {"downloaded rod/absent.txt"},
         1},
        {"empty local copy counts as none",
         DownloadStyle::ReadOrDownload,
         "rod/empty.txt",
         "",
         {"downloaded rod/empty.txt"},
         1},
        {"shipped copy on the list",
         DownloadStyle::ReadOrDownload,
         "listed.txt",
         nullptr,
         {"shipped text"},
         0},
        {"read present", DownloadStyle::Read, "read/present.txt", "local text", {"local text"}, 0},
        {"read absent completes empty", DownloadStyle::Read, "read/absent.txt", nullptr, {""}, 0},
        {"shipped file not on the list", DownloadStyle::Read, "unlisted.txt", nullptr, {""}, 0},
        {"name leaving the data folder", DownloadStyle::Read, "../outside.txt", nullptr, {""}, 0},
        {"download ignores the local copy",
         DownloadStyle::Download,
         "dl/present.txt",
         "local text",
         {"downloaded dl/present.txt"},
         1},
        {"announce, then download",
         DownloadStyle::ReadAndDownload,
         "rad/present.txt",
         "local text",
         {"local text", "downloaded rad/present.txt"},
         1},
        {"nothing to announce",
         DownloadStyle::ReadAndDownload,
         "rad/absent.txt",
         nullptr,
         {"downloaded rad/absent.txt"},
         1},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Null and "" differ here: null writes no file, while "" writes an empty one, which
        // ReadOrDownload must treat like a missing file.
        if (c.data_text) {
            ASSERT_TRUE(engine::Files::WriteText(Scratch() / "data" / c.task_id, c.data_text));
        }
        const std::size_t calls_before = CallCount();
        ContentTask* task = ContentTask::Create(c.task_id, c.style);
        std::vector<std::string> heard;
        std::vector<TaskState> states;
        // Added before this row runs its first frame, so the early announcement of ReadAndDownload
        // is caught along with the final result.
        task->Changed().AddListener([&](BaseTask* from, const std::optional<std::string>& result) {
            EXPECT_EQ(from, task);
            heard.push_back(result.value_or("<null>"));
            // The state is noted during the report itself; after RunUntil only Completed could be
            // seen.
            states.push_back(from->State());
        });
        ASSERT_TRUE(RunUntil([&] { return task->State() == TaskState::Completed; }));
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(task->DefaultT().value_or("<null>"), c.heard.back());
        // Only the last report completes the task; an announcement leaves it running.
        ASSERT_EQ(states.size(), c.heard.size());
        // Written as i + 1 < size() because size() - 1 would wrap around for an empty list. With a
        // single report the loop does nothing.
        for (std::size_t i = 0; i + 1 < states.size(); ++i)
            EXPECT_EQ(states[i], TaskState::Running);
        EXPECT_EQ(states.back(), TaskState::Completed);
        EXPECT_EQ(CallCount() - calls_before, static_cast<std::size_t>(c.service_calls));
    }
}

TEST_F(DownloadServiceTest, ServiceRequestCarriesTheHeaders) {
    ContentTask* task = ContentTask::Create("levels/level_7.txt", DownloadStyle::Download);
    ASSERT_TRUE(RunUntil([&] { return task->State() == TaskState::Completed; }));
    const std::vector<ServiceCall> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "levels/level_7.txt");
    // The whole map is compared, so a missing header, a wrong value or an extra non-empty header
    // from the recorded names fails the test.
    const std::map<std::string, std::string> expected = {
        {"___did", engine::Device::UniqueIdentifier()},
        {"___pf", "Android"},
        {"___cv", std::string(engine::Device::Version())},
        {"___sv", "1"},
        {"___aid", "Velmora Spider"},
        {"___pp", "0"},
    };
    // cpp-httplib drops header lines with an empty value ("___pid", and
    // "___tag" before any failure); the web client tests show they are sent.
    EXPECT_EQ(calls[0].headers, expected);
    EXPECT_FALSE(expected.at("___did").empty());

    std::vector<std::string> order;
    // The recorded map is sorted and lacks the empty headers, so order and completeness are
    // checked on the list the task itself builds.
    for (const auto& [name, value] : task->ServiceHeaders()) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>(std::begin(kHeaderNames), std::end(kHeaderNames))));
}

// One way for the first attempt to fail, with the tag the task must then carry.
struct FailureCase {
    const char* name;
    Reply first;
    const char* tag;
};

TEST_F(DownloadServiceTest, FailureIsRecordedReportedAndRetriedAfterTheWait) {
    const std::vector<FailureCase> cases = {
        {"server refuses", Reply::Refuse, "connect error"},
        {"empty reply", Reply::Empty, "connect error"},
        {"reply without url", Reply::NoUrl, "shield user"},
        {"reply not JSON", Reply::NotJson, "shield user"},
        {"file request fails", Reply::BadFile, "HTTP 404"},
    };
    int index = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first attempt fails in the row's way and the second succeeds, so each row takes
        // exactly two service calls.
        Plan({c.first, Reply::Good});
        const std::size_t before = CallCount();
        const std::string id = "fail/" + std::to_string(index++) + ".txt";
        ContentTask* task = ContentTask::Create(id, DownloadStyle::Download);
        // Stops at the first check that sees the failure tag, while the task is still waiting to
        // retry; that is why the state is Running and one failure is counted.
        ASSERT_TRUE(RunUntil([&] { return task->Tag() == c.tag; }));
        EXPECT_EQ(task->State(), TaskState::Running);
        EXPECT_EQ(task->DelayNumber(), 1);
        if (c.first != Reply::BadFile) {
            EXPECT_EQ(task->Progress(), 0);
        }

        Run(14);  // the first wait is 15 s
        EXPECT_EQ(CallCount() - before, 1u);
        // 40 frames are 10 s of game time. 14 s have already passed, so the retry at 15 s falls
        // well inside this limit, while a wait of 21 s would still fit as well.
        ASSERT_TRUE(RunUntil([&] { return task->State() == TaskState::Completed; }, 40));
        EXPECT_EQ(task->DefaultT().value_or("<null>"), "downloaded " + id);
        EXPECT_EQ(task->DelayNumber(), 0);

        const std::vector<ServiceCall> calls = Calls();
        // A failed file request also leads to a second service call: the retry asks for the
        // address again instead of repeating only the transfer.
        ASSERT_EQ(calls.size() - before, 2u);
        // The second attempt tells the server what went wrong the first time.
        EXPECT_EQ(calls.back().headers.at("___tag"), engine::Base64Encode(std::string(c.tag)));
        if (c.first != Reply::BadFile) {
            EXPECT_EQ(calls.back().headers.at("___pp"), "0");
        }
    }
}

TEST_F(DownloadServiceTest, RetriesWaitLongerEachTimeUpToFiveMinutes) {
    Plan({Reply::Refuse, Reply::Refuse, Reply::Refuse, Reply::Refuse, Reply::Refuse, Reply::Refuse,
          Reply::Refuse, Reply::Good});
    ContentTask* task = ContentTask::Create("slow.txt", DownloadStyle::Download);
    std::vector<float> call_times;
    // The waits add up to 15 + 21 + 39 + 93 + 255 + 300 + 300 = 1023 s, or 4092 frames of 0.25 s.
    // That is more than the default limit of 4000, hence the larger one.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Checked after each frame, so a new call is stamped with the game time at which it is
            // first seen. Calls lie many seconds apart, so adding one entry per check keeps the
            // two counts in step.
            if (CallCount() > call_times.size())
                call_times.push_back(engine::Time::TimeSinceStart());
            return task->State() == TaskState::Completed;
        },
        6000));
    ASSERT_EQ(call_times.size(), 8u);
    const std::vector<float> expected = {15, 21, 39, 93, 255, 300, 300};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Calls are noticed only at frame ends, 0.25 s apart, so a gap can miss the exact wait by
        // a little; the tolerance of 1 s still tells all the different steps apart.
        EXPECT_NEAR(call_times[i + 1] - call_times[i], expected[i], 1.0f) << i;
    }
}

TEST_F(DownloadServiceTest, PlainHttpIsRefusedOutsideTests) {
    engine::WebClient strict;  // the game's settings: https only
    ContentTask::SetWebClient(&strict);
    app_->AddPhaseHook(engine::FramePhase::Input, [&strict] { strict.Poll(); });
    ContentTask* task = ContentTask::Create("strict.txt", DownloadStyle::Download);
    // Uses Run because RunUntil watches client_, which carries no requests here. One second is
    // also well short of the first retry at 15 s.
    Run(1);
    EXPECT_EQ(task->Tag(), "connect error");
    EXPECT_EQ(task->State(), TaskState::Running);
    // The refusal happens before anything is sent: the server has seen no request, although the
    // task reports the same tag as for a refused one.
    EXPECT_EQ(CallCount(), 0u);
    app_.reset();  // before the strict client goes
}

}  // namespace
