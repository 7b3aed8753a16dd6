#pragma once
// RequestTask: a task that runs its caller's step routine and completes with
// whatever the routine hands to its completion action.
//
// The completion takes a std::any; an empty one is a null result, which
// still completes the task (see normal_task.h) so the group goes on.
//
//   RequestTask::Create("profile", [](RequestTask::Completion done) -> engine::Routine {
//       co_await engine::WaitForSeconds(1);
//       done(std::string("answer"));
//   }, "Requests");
//
// The routine runs on the task's object and ends with it; hold anything it
// touches across waits by handle.

#include <any>
#include <functional>
#include <string_view>

#include "framework/tasks/normal_task.h"

namespace Halcyra::Tasks {

class RequestTask : public NormalTask<std::any> {
public:
    using Completion = std::function<void(std::any)>;
    using RequestFunction = std::function<engine::Routine(Completion)>;

    // Find(path), else a new object "Content: <path>" in the group `group`.
    static RequestTask* Create(std::string_view path, RequestFunction request,
                               std::string_view group);
    // The live request task whose TaskId equals path (null when none).
    static RequestTask* Find(std::string_view path);

    const RequestFunction& Request() const { return request_; }
    void SetRequest(RequestFunction request) { request_ = std::move(request); }

protected:
    void RunTask() override;

private:
    RequestFunction request_;
};

}  // namespace Halcyra::Tasks
