#include "framework/tasks/request_task.h"

#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace Halcyra::Tasks {

RequestTask* RequestTask::Create(std::string_view path, RequestFunction request,
                                 std::string_view group) {
    if (RequestTask* existing = Find(path)) return existing;
    engine::Object* object =
        engine::Object::Create("Content: " + std::string(path), FindGroup(group));
    RequestTask* task = object->AddComponent<RequestTask>();
    task->SetTaskId(std::string(path));
    task->SetRequest(std::move(request));
    return task;
}

RequestTask* RequestTask::Find(std::string_view path) {
    for (RequestTask* task : engine::World::Current().FindAll<RequestTask>(true)) {
        if (!task->IsDestroying() && task->TaskId() == path) return task;
    }
    return nullptr;
}

void RequestTask::RunTask() {
    if (State() != TaskState::Ready) return;
    SetState(TaskState::Running);
    if (!request_) {
        // Nothing will ever answer; end with a null result so the group goes on.
        engine::Log::Error("RequestTask '" + TaskId() + "' has no request; completed with null");
        Invoke(std::nullopt);
        return;
    }
    // The completion may outlive the task (the routine can hand it on), so
    // it reaches the task by handle.
    engine::Handle<RequestTask> self = GetHandle<RequestTask>();
    Completion done = [self](std::any result) {
        RequestTask* task = self.Get();
        if (!task) return;
        if (result.has_value()) {
            task->Invoke(std::move(result));
        } else {
            task->Invoke(std::nullopt);
        }
    };
    StartRoutine(request_(std::move(done)));
}

}  // namespace Halcyra::Tasks
