/*
 * Carries work between threads in both directions. Work for the main thread goes into a locked
 * list that the registered dispatcher empties in Update; delayed work passes through that same
 * list first and is then filed by due time. Background work takes one of a fixed number of slots,
 * is queued in the pool and frees its slot when it ends. The dispatcher state and the pool have
 * separate locks, and neither is held while an action or a piece of work runs, so both may queue
 * main-thread work themselves.
 */
#include "framework/core/loom_helper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/time.h"
#include "engine/base/log.h"
#include "engine/core/object.h"

namespace {

struct DelayedQueueItem {
    float time = 0;  // due time on the level clock
    std::function<void()> action;
};

struct LoomState {
    std::mutex mutex;  // guards everything below
    engine::Handle<LoomHelper> current;
    // Set by the first Awake and left set when the dispatcher unregisters, so Initialize does not
    // create a second one at exit.
    bool initialized = false;
    std::vector<std::function<void()>> actions;
    std::vector<DelayedQueueItem> delayed;
};

LoomState& State() {
    static LoomState state;
    return state;
}

void RunGuarded(const std::function<void()>& action, const char* which) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("A ") + which +
                           " main-thread action failed and was skipped: " + e.what());
    } catch (...) {
        engine::Log::Error(std::string("A ") + which +
                           " main-thread action failed with an unknown exception and was skipped");
    }
}

// Namespace-scope objects are made before main() runs, on the main thread.
const std::thread::id g_main_thread = std::this_thread::get_id();

bool OnMainThread() {
    return std::this_thread::get_id() == g_main_thread;
}

// The threads behind RunAsync. Slots are counted in `taken`, outside the
// pool's lock, so a waiting caller never holds it; the pool only has to have
// a thread for every piece of work it was handed, and never more threads
// than slots.
class WorkerPool {
public:
    // Destroying a std::thread that is still joinable ends the program, so the workers are joined
    // first.
    ~WorkerPool() { Join(); }

    // Blocks until a slot is free, then takes it.
    void TakeSlot() {
        int count = taken.load();
        for (;;) {
            if (count >= LoomHelper::maxThreads) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                count = taken.load();
                continue;
            }
            // A failed exchange reloads count, so the cap is tested again. With 7 slots taken and
            // two callers racing, one makes it 8 and the other reads 8 and waits.
            if (taken.compare_exchange_weak(count, count + 1)) return;
        }
    }

    void Post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(work));
        // A worker that was notified but has not woken still counts as idle, so the test compares
        // against all queued jobs. With one idle worker, a first job starts no thread; a second
        // one posted before it wakes gives 2 > 1 and does.
        if (static_cast<int>(jobs_.size()) > idle_ &&
            static_cast<int>(workers_.size()) < LoomHelper::maxThreads) {
            workers_.emplace_back([this] { Work(); });
        }
        ready_.notify_one();
    }

    // Lets the workers finish what they were handed, then joins them.
    void Join() {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            // Taking the threads out under the lock lets the joins run without it, which the
            // workers need to finish, and leaves an empty list for a later Post to fill.
            workers.swap(workers_);
        }
        ready_.notify_all();
        for (std::thread& worker : workers) worker.join();
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared only after the joins: a worker that woke to a false flag and an empty queue
        // would wait again, and its join would never return.
        stopping_ = false;
    }

    std::atomic<int> taken{0};

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping, and nothing left to do
            std::function<void()> work = std::move(jobs_.front());
            jobs_.pop_front();
            // Unlocked while the work runs, so other workers can take jobs and callers can post.
            lock.unlock();
            Run(work);
            lock.lock();
        }
    }

    void Run(const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            engine::Log::Info(std::string("线程运行失败: ") + e.what());
        } catch (...) {
            engine::Log::Info("线程运行失败");
        }
        // Reached after a failure too, since both handlers fall through; otherwise each failed job
        // would cost a slot for good.
        taken.fetch_sub(1);
    }

    std::mutex mutex_;  // guards everything below
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    int idle_ = 0;  // workers waiting for work
    bool stopping_ = false;
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace

void LoomHelper::Initialize() {
    if (!OnMainThread()) {
        engine::Log::Error("LoomHelper::Initialize called off the main thread; nothing created");
        return;
    }
    {
        // The lock ends with this block because Awake, run while the component is added, takes the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().initialized || engine::App::Current() == nullptr) return;
    }
    engine::Object* object = engine::Object::Create("Loom Utilitys");
    object->AddComponent<LoomHelper>();  // Awake registers it
}

LoomHelper* LoomHelper::Current() {
    Initialize();
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().current.Get();
}

void LoomHelper::QueueOnMainThread(std::function<void()> action) {
    if (!action) return;
    LoomState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.current.Get()) {
        engine::Log::Error(
            "Main-thread queue: no dispatcher is running (LoomHelper::Initialize not called "
            "at boot, or the app is ending); the action is dropped");
        return;
    }
    state.actions.push_back(std::move(action));
    engine::App::WakeFromAnyThread();  // a sleeping loop runs it now
}

void LoomHelper::QueueOnMainThread(std::function<void()> action, float time) {
    if (!action) return;
    // Level time is read inside the wrapper, so on the main thread and not by the caller. Filed at
    // level time 12 with a time of 0.5, the action is due at 12.5. The lambda is mutable so that
    // it can move the action out.
    QueueOnMainThread([action = std::move(action), time]() mutable {
        LoomState& state = State();
        const float due = engine::Time::TimeSinceLevelLoad() + time;
        std::lock_guard<std::mutex> lock(state.mutex);
        state.delayed.push_back({due, std::move(action)});
    });
}

std::thread* LoomHelper::RunAsync(std::function<void()> a) {
    if (!a) return nullptr;
    if (OnMainThread()) Initialize();
    WorkerPool& pool = Pool();
    // Taken before posting, so unfinished jobs never outnumber the slots and the queue stays
    // bounded.
    pool.TakeSlot();
    pool.Post(std::move(a));
    return nullptr;
}

int LoomHelper::numThreads() {
    return Pool().taken.load();
}

void LoomHelper::JoinThreads() {
    Pool().Join();
}

void LoomHelper::ResetForTests() {
    LoomState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.current.Reset();
    state.initialized = false;
    state.actions.clear();
    state.delayed.clear();
}

void LoomHelper::Awake() {
    LoomState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The first live dispatcher wins; a later one leaves the registration alone.
    if (!state.current.Get()) {
        state.current = engine::Handle<LoomHelper>(this);
        state.initialized = true;
    }
}

void LoomHelper::Update() {
    LoomState& state = State();
    std::vector<std::function<void()>> current_actions;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.current.Get() != this) return;  // a stray second dispatcher stays idle
        // Swapping empties the shared list in one step. Actions then run unlocked, so one that
        // queues more work neither deadlocks nor changes the list being walked.
        current_actions.swap(state.actions);
    }
    for (const auto& action : current_actions) RunGuarded(action, "queued");

    std::vector<DelayedQueueItem> current_delayed;
    {
        const float level_time = engine::Time::TimeSinceLevelLoad();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto& delayed = state.delayed;
        auto keep = delayed.begin();
        // Splits the list in one pass and keeps the filing order on both sides. At level time 7,
        // due times 5, 9, 6 send 5 and 6 out to run, while 9 slides to the front.
        for (auto it = delayed.begin(); it != delayed.end(); ++it) {
            if (it->time <= level_time) {
                current_delayed.push_back(std::move(*it));
            } else {
                // Skips moving an item onto itself, which could lose its action.
                if (keep != it) *keep = std::move(*it);
                ++keep;
            }
        }
        delayed.erase(keep, delayed.end());
    }
    for (const auto& item : current_delayed) RunGuarded(item.action, "delayed");
    {
        // The loop sleeps while nothing is due: ask for the next delayed item.
        const float level_time = engine::Time::TimeSinceLevelLoad();
        const float scale = engine::Time::TimeScale();
        std::lock_guard<std::mutex> lock(state.mutex);
        for (const DelayedQueueItem& item : state.delayed) {
            // Turns level seconds into real ones: an item 2 level seconds ahead at scale 0.5 asks
            // for a wake within 4. A scale of zero would divide by zero, so it asks for none.
            if (scale > 0) engine::Time::WakeWithin((item.time - level_time) / scale);
        }
        // Covers actions queued while this frame's work was running.
        if (!state.actions.empty()) engine::Time::WakeWithin(0);
    }
}

void LoomHelper::OnDisable() {
    Unregister();
}

void LoomHelper::OnDestroy() {
    Unregister();
}

void LoomHelper::Unregister() {
    LoomState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Runs from both OnDisable and OnDestroy. The comparison makes the second call harmless and
    // keeps a stray dispatcher from clearing the registered one.
    if (state.current.Get() == this) state.current.Reset();
}
