#pragma once
// NormalTask<T>: a task with a result of type T and the event that reports it.
//
// A result may be null (std::nullopt): a request whose caller had nothing to
// give back. A null result still ends the task: it becomes Completed with a
// null DefaultT, so the group's next task gets its turn instead of the group
// waiting for good behind a task that will never complete.

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <utility>

#include "engine/base/event.h"
#include "framework/tasks/base_task.h"

namespace Halcyra::Tasks {

// The event every result goes through: (the task, the result or null).
template <class T>
using TaskChanged = engine::Event<BaseTask*, const std::optional<T>&>;

// The retry wait after n failures in a row: min(3^(n+1) + 12, 300) seconds
// (15, 21, 39, 93, 255, then 300). Defined for every n: the power is never
// formed once it is past the cap, and negative counts read as 0.
float RetryWaitSeconds(int failures);

template <class T>
class NormalTask : public BaseTask {
public:
    using Result = std::optional<T>;
    using Listener = std::function<void(BaseTask*, const Result&)>;

    // The last non-null result (null before the first, and after a null completion).
    const Result& DefaultT() const { return default_t_; }
    TaskChanged<T>& Changed() { return changed_; }
    // Failures in a row since the last result.
    int DelayNumber() const { return delay_number_; }

    // Completes the task with `asset`, tells the listeners, then lets the
    // group run its next task.
    void Invoke(Result asset) {
        if (asset) {
            default_t_ = std::move(asset);
            delay_number_ = 0;
        } else {
            default_t_.reset();
        }
        SetState(TaskState::Completed);
        // A listener may reload this task; what it heard is this completion.
        const Result heard = default_t_;
        changed_.Invoke(this, heard);
        TryRun();
    }

    // Listeners added to a Completed task hear its result at once.
    engine::ListenerToken AddListener(Listener listener) {
        if (!listener) return 0;
        const engine::ListenerToken token = changed_.AddListener(listener);
        if (State() == TaskState::Completed) listener(this, default_t_);
        return token;
    }
    // Token 0 (a null listener's token) is ignored.
    void RemoveListener(engine::ListenerToken token) {
        if (token != 0) changed_.RemoveListener(token);
    }
    void RemoveAllListeners() { changed_.RemoveAllListeners(); }

    // The wait before the next attempt; counts one more failure.
    float GetWaitForSeconds() {
        const float wait = RetryWaitSeconds(delay_number_);
        // Retries never stop, so the count must not wrap.
        if (delay_number_ < INT_MAX) ++delay_number_;
        return wait;
    }

protected:
    // For a caller that announces a result without completing the task.
    void Announce(const Result& asset) { changed_.Invoke(this, asset); }

private:
    Result default_t_;
    TaskChanged<T> changed_;
    int delay_number_ = 0;
};

}  // namespace Halcyra::Tasks
