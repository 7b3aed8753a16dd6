#pragma once
// Halcyra::Tasks: small named background jobs that report their result
// through an event.
//
// A group is any object; its tasks are the BaseTask components on its
// children, in sibling order. Within a group at most one task runs at a
// time: a task asks its group to run (TryRun) on its first frame, and every
// completion asks again, so the group works through its Ready tasks one
// after another. Nothing here polls: a group with nothing Ready is idle
// until a task is added or reloaded.
//
// Tasks are behaviours, so their step routines end with their object; a
// task destroyed while running simply stops, and the group goes on when
// another of its tasks asks to run.
//
// Main thread only.

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/routine/behaviour.h"
#include "framework/tasks/task_state.h"

namespace Halcyra::Tasks {

class BaseTask : public engine::Behaviour {
public:
    TaskState State() const { return state_; }
    const std::string& TaskId() const { return task_id_; }
    void SetTaskId(std::string task_id) { task_id_ = std::move(task_id); }

    // Runs the group's first Ready task unless one of them is Running.
    void TryRun();
    // A Completed task becomes Ready again and the group is asked to run.
    // Ready and Running tasks are left as they are.
    void Reload();

    // The root object named `group`, or a new persistent root of that name.
    static engine::Object* FindGroup(std::string_view group);

protected:
    // First frame: take a turn in the group.
    void Start() override { TryRun(); }
    // Starts the job; only called by TryRun on a Ready task.
    virtual void RunTask() {}

    void SetState(TaskState state) { state_ = state; }

private:
    TaskState state_ = TaskState::Ready;
    std::string task_id_;
};

}  // namespace Halcyra::Tasks
