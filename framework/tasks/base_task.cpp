#include "framework/tasks/base_task.h"

#include <vector>

#include "engine/core/world.h"

namespace Halcyra::Tasks {

namespace {

// The group's tasks in sibling order; a task without a parent is a group of one.
std::vector<BaseTask*> GroupTasks(BaseTask& self) {
    std::vector<BaseTask*> tasks;
    engine::Object* group = self.GetObject()->Parent();
    if (!group) {
        tasks.push_back(&self);
        return tasks;
    }
    for (int i = 0; i < group->ChildCount(); ++i) {
        engine::Object* child = group->Child(i);
        if (!child || child->IsDestroying()) continue;
        for (BaseTask* task : child->GetComponents<BaseTask>()) tasks.push_back(task);
    }
    return tasks;
}

}  // namespace

void BaseTask::TryRun() {
    const std::vector<BaseTask*> tasks = GroupTasks(*this);
    for (BaseTask* task : tasks) {
        if (task->State() == TaskState::Running) return;
    }
    for (BaseTask* task : tasks) {
        // A task that cannot host routines now waits for its own first frame.
        if (task->State() != TaskState::Ready || !task->IsActiveAndEnabled()) continue;
        task->RunTask();
        return;
    }
}

void BaseTask::Reload() {
    if (state_ != TaskState::Completed) return;
    state_ = TaskState::Ready;
    TryRun();
}

engine::Object* BaseTask::FindGroup(std::string_view group) {
    engine::World& world = engine::World::Current();
    // Names are compared whole: a group name may hold "/", which Find would
    // read as a path.
    for (int i = 0; i < world.RootCount(); ++i) {
        engine::Object* root = world.Root(i);
        if (root && !root->IsDestroying() && root->Name() == group) return root;
    }
    engine::Object* created = engine::Object::Create(group);
    created->SetPersistent(true);
    return created;
}

}  // namespace Halcyra::Tasks
