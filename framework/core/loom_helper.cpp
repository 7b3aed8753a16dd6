#include "framework/core/loom_helper.h"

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

}  // namespace

void LoomHelper::Initialize() {
    {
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
}

void LoomHelper::QueueOnMainThread(std::function<void()> action, float time) {
    if (!action) return;
    QueueOnMainThread([action = std::move(action), time]() mutable {
        LoomState& state = State();
        const float due = engine::Time::TimeSinceLevelLoad() + time;
        std::lock_guard<std::mutex> lock(state.mutex);
        state.delayed.push_back({due, std::move(action)});
    });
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
        current_actions.swap(state.actions);
    }
    for (const auto& action : current_actions) RunGuarded(action, "queued");

    std::vector<DelayedQueueItem> current_delayed;
    {
        const float level_time = engine::Time::TimeSinceLevelLoad();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto& delayed = state.delayed;
        auto keep = delayed.begin();
        for (auto it = delayed.begin(); it != delayed.end(); ++it) {
            if (it->time <= level_time) {
                current_delayed.push_back(std::move(*it));
            } else {
                if (keep != it) *keep = std::move(*it);
                ++keep;
            }
        }
        delayed.erase(keep, delayed.end());
    }
    for (const auto& item : current_delayed) RunGuarded(item.action, "delayed");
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
    if (state.current.Get() == this) state.current.Reset();
}
