// App core: lifecycle hooks, singletons, delayed actions, the game clock, the
// install id, the main-thread queue and the busy tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/crypto/guid.h"
#include "engine/prefs/preference_store.h"
#include "framework/core/analytics_helper.h"
#include "framework/core/block_helper.h"
#include "framework/core/delay_behaviour.h"
#include "framework/core/loom_helper.h"
#include "framework/core/my_system_helper.h"
#include "framework/core/program.h"
#include "framework/core/singleton_class.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

// Gives each test a new headless app and a frame clock set back to zero. LoomHelper and
// BlockHelper keep static state that outlives an app, so they are cleared by hand before the app
// is built; otherwise one test's queue or busy tokens would reach the next.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameClock::Get().Reset();
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        LoomHelper::ResetForTests();
        BlockHelper::ClearForTests();
        engine::AppOptions options;
        options.headless = true;
        app_ = std::make_unique<engine::App>(options);
    }
    void TearDown() override {
        // The app goes first, taking the world's objects with it, and only then is the static
        // state reset.
        app_.reset();
        LoomHelper::ResetForTests();
        engine::FrameClock::Get().Reset();
    }
    void Frame(float delta = 0.1f) { app_->RunFrame(delta); }

    std::unique_ptr<engine::App> app_;
};

// Records the hooks it receives, as the game's app object would see them.
class RecordingApp : public Halcyra::Program {
public:
    std::vector<std::string> calls;

protected:
    void OnAppStart() override { calls.push_back("start"); }
    void OnAppResume() override { calls.push_back("resume"); }
    void OnAppActive(float leave_second) override {
        // Seconds become whole tenths, so 42.5 reads "active 425". Adding 0.5 before the cut
        // rounds to the nearest tenth and hides small float errors.
        calls.push_back("active " + std::to_string(static_cast<int>(leave_second * 10 + 0.5f)));
    }
    void OnAppExit() override { calls.push_back("exit"); }
};

// --- Program: the pause/resume state machine ----------------------------------

struct PauseCase {
    // Used as the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Each step: real seconds that pass, then the pause notice sent.
    std::vector<std::pair<float, bool>> notices;
    std::vector<std::string> expected;  // "active N" carries tenths of seconds away
};

// Joins the app fixture with a parameter, so each case runs in an app of its own.
class ProgramPauseTest : public CoreTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ProgramPauseTest, NoticesBecomeHooks) {
    auto* program = engine::Object::Create("app")->AddComponent<RecordingApp>();
    Frame();  // first frame: OnAppStart
    for (const auto& [seconds, pause] : GetParam().notices) {
        // The time passes before the notice goes out, so the seconds in a return step are the time
        // spent away: a pause, then {42.5, false}, gives 42.5 s.
        Frame(seconds);  // real time goes on even in the background
        app_->GetWorld().BroadcastPause(pause);
    }
    // Each case begins with the start hook, so the table lists only what follows it.
    std::vector<std::string> expected = {"start"};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    EXPECT_EQ(program->calls, expected);
}

// In the last case the 7 s between the first return and the second pause are spent in the
// foreground and must not count. The second return therefore reports its own 0.5 s, "active 5",
// and not a sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPauseTest,
    ::testing::Values(PauseCase{"NotPausedAtStartIsIgnored", {{0.1f, false}}, {}},
                      PauseCase{"TwoPausesRunResumeOnce", {{0.1f, true}, {0.1f, true}}, {"resume"}},
                      PauseCase{"SecondsAwayArePassedOn",
                                {{1.0f, true}, {42.5f, false}},
                                {"resume", "active 425"}},
                      PauseCase{"RepeatedReturnIgnored",
                                {{0.1f, true}, {2.0f, false}, {3.0f, false}},
                                {"resume", "active 20"}},
                      PauseCase{"AwayTimeCountsFromTheLastChange",
                                {{5.0f, true}, {1.5f, false}, {7.0f, true}, {0.5f, false}},
                                {"resume", "active 15", "resume", "active 5"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(CoreTest, QuitRunsOnAppExitOnce) {
    auto* program = engine::Object::Create("app")->AddComponent<RecordingApp>();
    Frame();
    app_->Quit();
    app_->Quit();
    // The second Quit adds nothing, and quitting does not send a resume hook on the way out.
    EXPECT_EQ(program->calls, (std::vector<std::string>{"start", "exit"}));
}

// --- SingletonBehaviour --------------------------------------------------------

TEST_F(CoreTest, ProgramGetReturnsTheLiveSubclass) {
    auto* game_app = engine::Object::Create("SolitaireApp")->AddComponent<RecordingApp>();
    // The lookup goes by the base class, so an object of a derived class satisfies it.
    EXPECT_EQ(Halcyra::Program::Get(), game_app);
    EXPECT_FALSE(game_app->GetObject()->Persistent());  // found, not created
    // One root object shows that Get did not add a Program beside the one it found.
    EXPECT_EQ(app_->GetWorld().RootCount(), 1);
}

TEST_F(CoreTest, ProgramGetWithNoneAliveCreatesPersistentProgram) {
    // With nothing to find, Get makes an object named after the class and marks it persistent,
    // unlike one that it merely found.
    Halcyra::Program* program = Halcyra::Program::Get();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetObject()->Name(), "Program");
    EXPECT_TRUE(program->GetObject()->Persistent());
    EXPECT_EQ(dynamic_cast<RecordingApp*>(program), nullptr);
    EXPECT_EQ(Halcyra::Program::Get(), program);  // stored: no second object
    EXPECT_EQ(app_->GetWorld().RootCount(), 1);
}

TEST_F(CoreTest, DestroyedSingletonIsReplaced) {
    Halcyra::Program* first = Halcyra::Program::Get();
    // The object is only marked here and leaves the world with the frame.
    engine::Object::Destroy(first->GetObject());
    // Until the end of the frame the old one is going: Get must not hand it out.
    auto* replacement = engine::Object::Create("SolitaireApp")->AddComponent<RecordingApp>();
    EXPECT_EQ(Halcyra::Program::Get(), replacement);
    Frame();
    EXPECT_EQ(Halcyra::Program::Get(), replacement);
    Halcyra::Program::Dispose();
    Frame();
    // Peek only looks, so it can show that nothing is alive. Get at this point would create a new
    // object, as the next lines do.
    EXPECT_EQ(Halcyra::Program::Peek(), nullptr);
    Halcyra::Program* created = Halcyra::Program::Get();
    EXPECT_EQ(created->GetObject()->Name(), "Program");
}

// Counts constructions in a static, which lives on between tests, so the test below sets it back
// to 0 first.
struct Counter {
    Counter() { ++constructed; }
    static inline int constructed = 0;
    int value = 0;
};

TEST_F(CoreTest, SingletonClassMakesOneInstanceAcrossThreads) {
    // The instance belongs to the whole process; without the reset, one made earlier would leave
    // the count at 0.
    Halcyra::Helpers::SingletonClass<Counter>::ResetForTests();
    Counter::constructed = 0;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element and the vector never moves.
    std::vector<Counter*> seen(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(
            [&, i] { seen[i] = &Halcyra::Helpers::SingletonClass<Counter>::Get(); });
    }
    // The joins come before the reads of seen and the counter, which carry no lock.
    for (auto& t : threads) t.join();
    EXPECT_EQ(Counter::constructed, 1);
    for (Counter* c : seen) EXPECT_EQ(c, seen[0]);
}

// --- DelayBehaviour ---------------------------------------------------------------

TEST_F(CoreTest, DelayDoRunsAfterTheWaitAndDropsOnInactiveObjects) {
    engine::Object* object = engine::Object::Create("host");
    auto* host = object->AddComponent<Halcyra::Helpers::DelayBehaviour>();
    int ran = 0;
    host->DelayDo(engine::WaitForSeconds(0.5f), [&] { ++ran; });
    host->DelayDo(engine::WaitForSeconds(0.5f), nullptr);  // a null action is fine
    // Four frames make 0.4 s, short of the 0.5 s wait; the 0.2 s frame then carries it past.
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_EQ(ran, 0);
    Frame(0.2f);
    EXPECT_EQ(ran, 1);

    object->SetActive(false);
    // A request made on an inactive object is refused on the spot. It is not kept until the object
    // becomes active again.
    host->DelayDo(engine::NextFrame(), [&] { ++ran; });
    object->SetActive(true);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(ran, 1);  // dropped for good

    host->DelayDo(engine::WaitForSeconds(0.2f), [&] { ++ran; });
    object->SetActive(false);  // deactivation ends the pending wait
    object->SetActive(true);
    // Half a second passes, well beyond the 0.2 s wait, so a wait that had survived the
    // deactivation would have run.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(ran, 1);
}

// --- MySystemHelper::Now ---------------------------------------------------------

TEST_F(CoreTest, GameClockAdvancesWithRealSecondsWhateverTheDeviceClockSays) {
    using Halcyra::Helpers::MySystemHelper;
    const DateTime start(2026, 3, 14, 23, 59, 50);
    DateTime device = start;
    // The clock reads the local variable by reference, so later changes to it act like a user
    // changing the device time.
    MySystemHelper::SetDeviceClockForTests([&] { return device; });
    // Puts the first reading at a real time other than 0, so the clock has to count from its
    // capture and not from the start of the app.
    Frame(2.0f);

    const DateTime first = MySystemHelper::Now();
    EXPECT_EQ(first, start);  // captured now, at real time 2

    struct Step {
        float real_seconds;
        TimeSpan device_jump;  // the user changes the device clock meanwhile
        float time_scale;
        TimeSpan expected_since_start;
    };
    // The expected spans add up from row to row: 10 s, 10.25 s, then 3610.25 s, which is 1 h 0 min
    // 10.25 s. The first row also crosses midnight, as the start is ten seconds before it. The
    // jumps of 5 hours and 3 days must not show.
    const std::vector<Step> steps = {
        {10.0f, TimeSpan(0, 5, 0, 0), 1.0f, TimeSpan(0, 0, 0, 10)},
        {0.25f, -TimeSpan(3, 0, 0, 0), 0.0f, TimeSpan(0, 0, 0, 10, 250)},  // paused game time
        {3600.0f, TimeSpan(), 1.0f, TimeSpan(0, 1, 0, 10, 250)},           // a long stall
    };
    for (const Step& step : steps) {
        device = device + step.device_jump;
        engine::Time::SetTimeScale(step.time_scale);
        Frame(step.real_seconds);
        EXPECT_EQ(MySystemHelper::Now() - start, step.expected_since_start);
    }
    engine::Time::SetTimeScale(1.0f);
    // The lambda refers to locals of this test, so it has to be taken out before they go.
    MySystemHelper::SetDeviceClockForTests(nullptr);
}

TEST_F(CoreTest, DebugOffsetShiftsTheClock) {
    using Halcyra::Helpers::MySystemHelper;
    const DateTime start(2026, 1, 31, 12, 0, 0);
    MySystemHelper::SetDeviceClockForTests([&] { return start; });
    // Adjustments add up: +24 h and then -36 h leave -12 h, which Offset gives in seconds as
    // -43200. The first one also carries the date over the end of January.
    MySystemHelper::AdjustServerTime(TimeSpan(1, 0, 0, 0));
    EXPECT_EQ(MySystemHelper::Now(), DateTime(2026, 2, 1, 12, 0, 0));
    MySystemHelper::AdjustServerTime(-TimeSpan(0, 36, 0, 0));
    EXPECT_EQ(MySystemHelper::Now(), DateTime(2026, 1, 31, 0, 0, 0));
    EXPECT_FLOAT_EQ(MySystemHelper::Offset(), -12 * 3600.0f);
    MySystemHelper::SetDeviceClockForTests(nullptr);
}

// --- AnalyticsHelper::GetDataHashCode ----------------------------------------------

class InstallIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // A new id in the folder name keeps runs that overlap away from each other's store. These
        // tests need no app, only a preference store.
        dir_ = std::filesystem::temp_directory_path() / ("velmora_install_id_" + engine::NewGuid());
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_, file_;
};

TEST_F(InstallIdTest, FormatAndStableAcrossRestart) {
    using Halcyra::Helpers::AnalyticsHelper;
    std::string id;
    {
        // The inner block closes this store before the same file is opened again below, which
        // stands for a restart.
        engine::PreferenceStore prefs(file_);
        id = AnalyticsHelper::GetDataHashCode(prefs);
        EXPECT_EQ(AnalyticsHelper::GetDataHashCode(prefs), id);
        EXPECT_FALSE(prefs.HasUnsavedChanges());  // saved at once, not at quit
    }
    // 36 characters are 32 hex digits and 4 dashes, the dashes at 8, 13, 18 and 23. Only
    // lower-case digits pass.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(c, '-') << i;
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
        }
    }
    engine::PreferenceStore reopened(file_);
    EXPECT_EQ(reopened.GetString(AnalyticsHelper::kDeviceIdKey), id);  // plain text
    EXPECT_EQ(AnalyticsHelper::GetDataHashCode(reopened), id);

    reopened.DeleteKey(AnalyticsHelper::kDeviceIdKey);
    const std::string fresh = AnalyticsHelper::GetDataHashCode(reopened);
    // With the key gone a different id appears, so the id lives only in the store and is not
    // worked out from the device.
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(engine::IsGuid(fresh));
}

TEST_F(InstallIdTest, DamagedStoredIdIsReplaced) {
    using Halcyra::Helpers::AnalyticsHelper;
    engine::PreferenceStore prefs(file_);
    // The stored text is no GUID and holds a line break. It must not be handed out; a new id takes
    // its place, and the second call shows that the new one was kept.
    prefs.SetString(AnalyticsHelper::kDeviceIdKey, "x\r\nInjected: 1");
    const std::string id = AnalyticsHelper::GetDataHashCode(prefs);
    EXPECT_TRUE(engine::IsGuid(id));
    EXPECT_EQ(AnalyticsHelper::GetDataHashCode(prefs), id);
}

// --- LoomHelper -----------------------------------------------------------------

TEST_F(CoreTest, QueueFromAWorkerRunsNextFrameOnTheMainThread) {
    // Called on the main thread with an app running, which is what creating the dispatcher takes.
    LoomHelper::Initialize();
    ASSERT_NE(LoomHelper::Current(), nullptr);
    EXPECT_EQ(LoomHelper::Current()->GetObject()->Name(), "Loom Utilitys");
    EXPECT_FALSE(LoomHelper::Current()->GetObject()->Persistent());

    const auto main_id = std::this_thread::get_id();
    std::vector<int> order;
    std::thread::id ran_on;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            // The loop variable is captured by value because the actions run long after the loop
            // has ended.
            LoomHelper::QueueOnMainThread([&order, &ran_on, i] {
                order.push_back(i);
                ran_on = std::this_thread::get_id();
            });
        }
    });
    // Joining first means all three actions are queued before the frame runs, and they must come
    // out in the order they went in.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs on the caller's thread
    Frame();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ran_on, main_id);
}

TEST_F(CoreTest, WorkQueuedDuringADrainRunsNextFrame) {
    LoomHelper::Initialize();
    std::vector<std::string> log;
    LoomHelper::QueueOnMainThread([&] {
        log.push_back("outer");
        // Leaving new work for the next frame means an action that queues itself again cannot hold
        // one frame forever.
        LoomHelper::QueueOnMainThread([&] { log.push_back("inner"); });
    });
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(CoreTest, ThrowingActionDoesNotLoseTheOthers) {
    LoomHelper::Initialize();
    std::vector<int> ran;
    LoomHelper::QueueOnMainThread([&] { ran.push_back(1); });
    LoomHelper::QueueOnMainThread([] { throw std::runtime_error("service callback broke"); });
    // A thrown int is not a std::exception, so catching only that type would let this one escape
    // from the frame.
    LoomHelper::QueueOnMainThread([] { throw 42; });
    LoomHelper::QueueOnMainThread([&] { ran.push_back(2); });
    // An explicit delay of 0 still runs in the same frame as the work queued without one.
    LoomHelper::QueueOnMainThread([] { throw std::logic_error("delayed broke"); }, 0.0f);
    LoomHelper::QueueOnMainThread([&] { ran.push_back(3); }, 0.0f);
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    LoomHelper::QueueOnMainThread([&] { ran.push_back(4); });
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));  // the dispatcher keeps working
}

TEST_F(CoreTest, DelayedItemsRunByLevelTime) {
    LoomHelper::Initialize();
    struct Sample {
        float delta;
        float time_scale;
        bool ran_after;
    };
    int ran = 0;
    Frame(0.1f);  // level time 0.1
    // The two seconds count from the filing, not from this call. Counted from here, at 0.1, the
    // action would be due at 2.10 and the row for 2.10 would fail.
    LoomHelper::QueueOnMainThread([&] { ++ran; }, 2.0f);
    // Filed in the next frame at level time 0.35, so due at 2.35. While the
    // time scale is 0 the level clock stands still, whatever real time passes.
    const std::vector<Sample> samples = {
        {0.25f, 1.0f, false},  // 0.35: filed
        {0.25f, 1.0f, false},  // 0.60
        {0.25f, 0.0f, false},  // 0.60 (paused)
        {0.25f, 0.0f, false},  // 0.60 (paused)
        {0.25f, 1.0f, false},  // 0.85
        {0.25f, 1.0f, false}, {0.25f, 1.0f, false}, {0.25f, 1.0f, false},
        {0.25f, 1.0f, false}, {0.25f, 1.0f, false},  // 2.10
        {0.2f, 1.0f, false},                         // 2.30
        {0.05f, 1.0f, true},                         // 2.35: due
        {0.25f, 1.0f, true},
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        engine::Time::SetTimeScale(samples[i].time_scale);
        Frame(samples[i].delta);
        // Comparing with exactly 1 also catches an action that runs a second time in the last row.
        EXPECT_EQ(ran == 1, samples[i].ran_after)
            << "frame " << i << " level time " << engine::Time::TimeSinceLevelLoad();
    }
    engine::Time::SetTimeScale(1.0f);
    EXPECT_EQ(ran, 1);
}

TEST_F(CoreTest, QueueingWithoutADispatcherDropsTheWork) {
    int ran = 0;
    // The work is dropped, not saved up for a dispatcher made later, as the frame after Initialize
    // shows.
    LoomHelper::QueueOnMainThread([&] { ++ran; });  // before boot's Initialize
    LoomHelper::Initialize();
    Frame();
    EXPECT_EQ(ran, 0);

    engine::Object::Destroy(LoomHelper::Current()->GetObject());
    Frame();
    EXPECT_EQ(LoomHelper::Current(), nullptr);  // not made again at exit
    // Queueing from a worker with no dispatcher alive must neither run the work nor bring the
    // dispatcher back.
    std::thread worker([&] { LoomHelper::QueueOnMainThread([&] { ++ran; }); });
    worker.join();
    Frame();
    EXPECT_EQ(ran, 0);
}

// Uses no fixture, so no app exists; Initialize must then leave Current null.
TEST(LoomWithoutAppTest, InitializeNeedsARunningApp) {
    LoomHelper::ResetForTests();
    LoomHelper::Initialize();
    EXPECT_EQ(LoomHelper::Current(), nullptr);
}

// --- LoomHelper::RunAsync --------------------------------------------------------

// Work that waits at a gate and counts how many pieces run at once.
class GatedWork {
public:
    // The job keeps a pointer to this object, so the object has to outlive every job it gave out.
    // The tests ensure that by joining the threads before it goes out of scope.
    std::function<void()> Job() {
        return [this] {
            // fetch_add gives the count before the addition, so 1 is added to include this job.
            const int now = running_.fetch_add(1) + 1;
            int seen = max_running_.load();
            // Raises the maximum without a lock. If another thread changes it first, the exchange
            // fails and loads the new value into seen, and the loop ends once that value is at
            // least now. With now 5 and a stored 3, it writes 5; if another job has just stored 6,
            // it stops.
            while (now > seen && !max_running_.compare_exchange_weak(seen, now)) {
            }
            {
                // The count changes under the waiter's mutex, so the wake-up cannot slip in
                // between its check and its sleep.
                std::lock_guard<std::mutex> lock(mutex_);
                ++started_;
            }
            changed_.notify_all();
            gate_.wait();
            running_.fetch_sub(1);
            finished_.fetch_add(1);
        };
    }
    // Waits (on a condition, not a clock) until `count` pieces are inside.
    bool WaitForStarted(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The 30 seconds are only a ceiling: a run that hangs gives false and fails the test.
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return started_ >= count; });
    }
    int Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    // A latch opens once and stays open, so jobs that start later pass straight through. Another
    // held run needs a new GatedWork.
    void Open() { gate_.count_down(); }
    int MaxRunning() const { return max_running_.load(); }
    int Finished() const { return finished_.load(); }

private:
    std::latch gate_{1};
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    std::atomic<int> running_{0};
    std::atomic<int> max_running_{0};
    std::atomic<int> finished_{0};
};

TEST_F(CoreTest, RunAsyncNeverRunsMoreThanEightAtOnce) {
    struct Case {
        int callers;
        int jobs_each;
    };
    // Each case hands in 20 jobs, more than the slots, split differently: one caller who must wait
    // by itself, a few callers with several jobs, and many with one each.
    for (const Case c : {Case{1, 20}, Case{4, 5}, Case{20, 1}}) {
        SCOPED_TRACE(std::to_string(c.callers) + " callers");
        GatedWork work;
        std::atomic<int> handed_in{0};
        std::vector<std::thread> callers;
        for (int i = 0; i < c.callers; ++i) {
            callers.emplace_back([&] {
                for (int j = 0; j < c.jobs_each; ++j) {
                    // RunAsync holds its caller until a slot is free, so while the gate is shut a
                    // call can return only for a job that got one.
                    EXPECT_EQ(LoomHelper::RunAsync(work.Job()), nullptr);
                    handed_in.fetch_add(1);
                }
            });
        }
        ASSERT_TRUE(work.WaitForStarted(LoomHelper::maxThreads));
        // Eight are held at the gate: every other caller is still waiting.
        EXPECT_EQ(LoomHelper::numThreads(), LoomHelper::maxThreads);
        // Not an exact match: a job may already be at the gate before its caller has counted the
        // return.
        EXPECT_LE(handed_in.load(), LoomHelper::maxThreads);
        EXPECT_EQ(work.Started(), LoomHelper::maxThreads);
        work.Open();
        // The callers are joined first because some still have jobs to hand in; after that
        // JoinThreads has every job to wait for.
        for (std::thread& caller : callers) caller.join();
        LoomHelper::JoinThreads();
        EXPECT_EQ(work.Finished(), c.callers * c.jobs_each);
        EXPECT_EQ(work.MaxRunning(), LoomHelper::maxThreads);
        EXPECT_EQ(LoomHelper::numThreads(), 0);
    }
}

TEST_F(CoreTest, RunAsyncFailureIsLoggedAndGivesItsSlotBack) {
    std::vector<std::string> infos;
    std::mutex infos_mutex;
    const auto token = engine::Log::AddHook([&](engine::LogLevel level, std::string_view line) {
        // The hook may be called from several workers at once, so the list needs a lock.
        std::lock_guard<std::mutex> lock(infos_mutex);
        if (level == engine::LogLevel::Info) infos.emplace_back(line);
    });
    // More failures than slots: each must free its own for the next to run.
    for (int i = 0; i < LoomHelper::maxThreads; ++i) {
        LoomHelper::RunAsync([] { throw std::runtime_error("disk gone"); });
        LoomHelper::RunAsync([] { throw 42; });
    }
    LoomHelper::JoinThreads();
    // With the workers joined and the hook gone, nothing else writes to the list and it can be
    // read without the lock.
    engine::Log::RemoveHook(token);
    EXPECT_EQ(LoomHelper::numThreads(), 0);
    ASSERT_EQ(infos.size(), 2u * LoomHelper::maxThreads);
    for (const std::string& line : infos) EXPECT_TRUE(line.starts_with("线程运行失败")) << line;
    // Only the std::exception has a message to log; the thrown int shares the prefix and must not
    // match this line.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "线程运行失败: disk gone"),
              LoomHelper::maxThreads);

    GatedWork work;
    // The gate is still shut, so a slot lost to an earlier failure would leave this loop waiting
    // for good.
    for (int i = 0; i < LoomHelper::maxThreads; ++i) LoomHelper::RunAsync(work.Job());
    ASSERT_TRUE(work.WaitForStarted(LoomHelper::maxThreads));
    work.Open();
    LoomHelper::JoinThreads();
    EXPECT_EQ(work.Finished(), LoomHelper::maxThreads);
}

// Work reports through the main-thread queue; the join at exit waits for
// every piece taken in, and the results arrive on the next frame.
TEST_F(CoreTest, RunAsyncWorkFinishesBeforeTheJoinAndReportsOnTheMainThread) {
    const auto main_id = std::this_thread::get_id();
    std::vector<int> results;
    std::atomic<int> done{0};
    std::vector<std::thread::id> ran_on;
    // Twelve jobs are more than the slots, so the last ones have to wait for earlier ones to
    // finish.
    for (int i = 0; i < 12; ++i) {
        LoomHelper::RunAsync([&, i] {
            EXPECT_NE(std::this_thread::get_id(), main_id);
            done.fetch_add(1);
            // No Initialize is needed before this, because RunAsync called from the main thread
            // has already made the dispatcher.
            LoomHelper::QueueOnMainThread([&, i] {
                results.push_back(i);
                ran_on.push_back(std::this_thread::get_id());
            });
        });
    }
    LoomHelper::JoinThreads();
    EXPECT_EQ(done.load(), 12);
    EXPECT_EQ(LoomHelper::numThreads(), 0);
    // The workers are done but no frame has run, so their reports are still in the queue.
    EXPECT_TRUE(results.empty());
    Frame();
    // Workers finish in no fixed order, so the results are sorted before the comparison.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (const std::thread::id id : ran_on) EXPECT_EQ(id, main_id);
}

// The dispatcher is an engine object: only the main thread may make it.
TEST_F(CoreTest, RunAsyncFromAWorkerNeverCreatesTheDispatcher) {
    std::thread worker([] {
        // The job itself may run, but neither this call nor the next may create the dispatcher
        // from here.
        LoomHelper::RunAsync([] {});
        LoomHelper::Initialize();  // refused off the main thread
    });
    worker.join();
    LoomHelper::JoinThreads();
    int ran = 0;
    LoomHelper::QueueOnMainThread([&] { ++ran; });  // no dispatcher: dropped
    Frame();
    EXPECT_EQ(ran, 0);

    LoomHelper::RunAsync([] {});  // from the main thread it is made
    LoomHelper::JoinThreads();
    LoomHelper::QueueOnMainThread([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
}

// --- BlockHelper ----------------------------------------------------------------

TEST_F(CoreTest, BusyTokens) {
    std::string first, second;
    EXPECT_FALSE(BlockHelper::IsBusying());
    // The new token is written into the argument and returned as well, so both must be equal.
    EXPECT_EQ(BlockHelper::AppendBusy(first), first);
    EXPECT_TRUE(engine::IsGuid(first));
    BlockHelper::AppendBusy(second);
    EXPECT_NE(first, second);

    struct Step {
        std::string token;
        bool busy_after;
    };
    // The rows act on the same two tokens in turn. Removing the first one twice must leave the
    // second in force; a plain counter would reach 0 there and report idle too early.
    const std::vector<Step> steps = {
        {first, true},      // one of two remains
        {first, true},      // already removed: ignored
        {"unknown", true},  // never handed out: ignored
        {second, false},
    };
    for (const Step& step : steps) {
        BlockHelper::RemoveBusy(step.token);
        EXPECT_EQ(BlockHelper::IsBusying(), step.busy_after) << step.token;
    }
}

}  // namespace
