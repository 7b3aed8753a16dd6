/*
 * Keeps the popup queue: one-shot steps, default steps and hold tokens, all in one process-wide
 * state. UpdateStack drains it and is reached here by binding a scene, from that scene's state
 * events and at the end of a delay. Nothing blocks while waiting: a delay or an input hold adds a
 * token and a tween, and control comes back through the tween's callbacks.
 */
#include "progression/popups/my_stack_helper.h"

#include <algorithm>
#include <memory>

#include "engine/core/handle.h"
#include "engine/crypto/guid.h"
#include "engine/tween/tween.h"
#include "framework/input/escape_input_helper.h"
#include "framework/input/hand_system_helper.h"

using Halcyra::Helpers::EscapeInputHelper;
using Halcyra::Helpers::HandSystemHelper;
using Halcyra::ScenesManager::BaseScene;

namespace {

// Queued steps are compared by identity: the snapshot holds shared copies,
// and the entry removed is the first one that is the same step.
using SharedStep = std::shared_ptr<const MyStackHelper::StackMethod>;

struct QueueState {
    std::vector<SharedStep> call_stacks;
    std::vector<MyStackHelper::StackMethod> default_call_stacks;
    std::vector<std::string> stack_strings;
};

QueueState& State() {
    static QueueState state;
    return state;
}

std::vector<SharedStep>& Queue() {
    return State().call_stacks;
}

void EraseFirst(std::vector<std::string>& list, const std::string& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void MyStackHelper::AppendStack(StackMethod method) {
    if (!method) return;
    // A std::function cannot be compared with another one, so each step is wrapped in a shared
    // pointer that gives it an identity. Appending the same callable twice makes two separate
    // entries.
    Queue().push_back(std::make_shared<const StackMethod>(std::move(method)));
}

void MyStackHelper::AppendStack(const std::string& stack) {
    State().stack_strings.push_back(stack);
}

void MyStackHelper::DeleteStack(const std::string& stack) {
    EraseFirst(State().stack_strings, stack);
}

void MyStackHelper::ClearStack() {
    Queue().clear();
    State().stack_strings.clear();
}

void MyStackHelper::UpdateStack() {
    if (!State().stack_strings.empty()) return;
    // A copy: a default step may register another.
    const std::vector<StackMethod> defaults = State().default_call_stacks;
    for (const StackMethod& method : defaults) {
        if (method()) return;
    }
    const std::vector<SharedStep> snapshot = Queue();
    for (const SharedStep& step : snapshot) {
        auto& queue = Queue();
        // Searched afresh for each step, because the step before may have appended to the queue or
        // cleared it, which makes older iterators useless.
        auto it = std::find(queue.begin(), queue.end(), step);
        // A step an earlier one took out (ClearStack) is not run.
        if (it == queue.end()) continue;
        // Removed before it runs, so a step that starts a pass of its own cannot meet itself
        // again; the snapshot's shared copy keeps the callable alive meanwhile. With A answering
        // false, B true and C behind them, the pass runs A and B and leaves only C queued.
        queue.erase(it);
        if ((*step)()) return;
    }
}

void MyStackHelper::BanndingScene(BaseScene* base_scene) {
    if (!base_scene) return;
    base_scene->RemoveAllListeners();
    // The callback below may run after the scene is gone, so it asks the handle for the scene and
    // checks for null instead of keeping a raw pointer.
    engine::Handle<BaseScene> handle = base_scene->GetHandle<BaseScene>();
    base_scene->AddListener([handle](const std::string& state, BaseScene*) {
        if (state != BaseScene::_Showed && state != BaseScene::_AppActive) return;
        AppendInputBusy(kBanndingHoldSeconds, [handle] {
            BaseScene* scene = handle.Get();
            if (scene && scene->SceneState() == BaseScene::_Showed) UpdateStack();
        });
    });
    // This first pass neither waits for the input hold nor looks at the scene's state.
    UpdateStack();
}

void MyStackHelper::AppendDelayStack(float duration) {
    AppendStack([duration] {
        DelayStack(duration, UpdateStack);
        // True ends the current pass, so the steps behind this one stay queued until the delay is
        // over and UpdateStack runs again.
        return true;
    });
}

void MyStackHelper::DelayStack(float duration, std::function<void()> action) {
    const std::string token = engine::NewGuid();
    AppendStack(token);
    AppendInputBusy(duration, [token, action = std::move(action)] {
        // The token has to go before the action runs: with UpdateStack as the action, as in
        // AppendDelayStack, a token still held would make the pass return at once.
        DeleteStack(token);
        if (action) action();
    });
}

void MyStackHelper::AppendInputBusy(float duration, std::function<void()> action) {
    std::string raycaster;
    AppendInputBusy(raycaster);
    engine::Sequence::Create()
        .AppendInterval(duration)
        .SetUpdate(true)
        .OnComplete([raycaster, action = std::move(action)] {
            // Input is released before the action, so an action that adds an input hold of its own
            // starts from a clean state and keeps its own token.
            DeleteInputBusy(raycaster);
            if (action) action();
        })
        // Killed from outside (a reset of every tween): input must not stay locked.
        .OnKill([raycaster] { DeleteInputBusy(raycaster); });
}

void MyStackHelper::AppendInputBusy(std::string& raycaster) {
    raycaster = engine::NewGuid();
    EscapeInputHelper::Get()->AppendBusy(raycaster);
    HandSystemHelper::Get()->AppendBusy(raycaster);
}

void MyStackHelper::DeleteInputBusy(const std::string& raycaster) {
    // Peek may answer null, so a release that comes when a helper does not exist skips that helper
    // and still reaches the other one.
    if (auto* escape = EscapeInputHelper::Peek()) escape->RemoveBusy(raycaster);
    if (auto* hand = HandSystemHelper::Peek()) hand->RemoveBusy(raycaster);
}

void MyStackHelper::AppendDefaultStack(StackMethod method) {
    if (method) State().default_call_stacks.push_back(std::move(method));
}

std::size_t MyStackHelper::StackCount() {
    return Queue().size();
}

// Hands out the live list, not a copy: its contents change with the next token added or deleted.
const std::vector<std::string>& MyStackHelper::HoldTokens() {
    return State().stack_strings;
}

void MyStackHelper::ResetForTests() {
    Queue().clear();
    State().stack_strings.clear();
    State().default_call_stacks.clear();
}
