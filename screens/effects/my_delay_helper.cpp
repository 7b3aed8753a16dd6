/*
 * Runs delayed actions on objects kept under a root named "delays", one child for each style.
 * DelayRunning finds or makes that child and its component, then sets the due time; Update
 * compares it with the game clock and, once it has passed, runs the action and destroys the child.
 */
#include "screens/effects/my_delay_helper.h"

#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "framework/core/my_system_helper.h"

void MyDelayHelper::DelayRunning(std::string_view delay_style, float duration,
                                 std::function<void()> action) {
    engine::World& world = engine::World::Current();
    engine::Object* delays = nullptr;
    for (int i = 0; i < world.RootCount() && !delays; ++i) {
        engine::Object* root = world.Root(i);
        // A root already being destroyed is passed over, since a delay hung below it would go with
        // it.
        if (root && !root->IsDestroying() && root->Name() == "delays") delays = root;
    }
    if (!delays) delays = engine::Object::Create("delays");
    engine::Object* host = delays->Find(delay_style);
    if (!host) host = engine::Object::Create(delay_style, delays);
    auto* helper = host->GetComponent<MyDelayHelper>();
    if (!helper) helper = host->AddComponent<MyDelayHelper>();
    // A style holds one delay: a second call while the first is pending replaces both its due time
    // and its action.
    helper->StartDelayRunning(duration, std::move(action));
}

void MyDelayHelper::StartDelayRunning(float duration, std::function<void()> pending) {
    system_time = Halcyra::Helpers::MySystemHelper::Now().AddSeconds(duration);
    action = std::move(pending);
}

void MyDelayHelper::Update() {
    // The test is strict, and the initial MaxValue keeps a component without a started delay
    // waiting.
    if (!(system_time < Halcyra::Helpers::MySystemHelper::Now())) return;
    system_time = engine::DateTime::MaxValue();
    if (action) {
        auto run = std::move(action);
        action = nullptr;
        run();
    }
    engine::Object::Destroy(GetObject());
}
