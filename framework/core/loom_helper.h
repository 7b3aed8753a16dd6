#pragma once
// LoomHelper: the main-thread queue. Other threads (outside services' callbacks)
// hand work to the main thread here; the dispatcher, a behaviour on the object
// "Loom Utilitys", runs it in its next frame call:
//
//   1. every action queued since the last frame, in queue order (an action
//      that queues more work puts it into the next frame);
//   2. then every delayed action whose due time on the level clock
//      (Time::TimeSinceLevelLoad) has come, in the order they were filed.
//
// The dispatcher is made by Initialize(), which the app calls on the main
// thread at boot, before any outside service can call back. Queueing while no
// dispatcher exists (before boot, after it was disabled at exit) logs an error
// and drops the work rather than creating engine objects off the main thread.
// An action that throws is caught and logged; the ones after it still run.
//
// Queueing is safe from any thread. The queues are process-wide and locked;
// actions always run outside the locks.

#include <functional>

#include "engine/routine/behaviour.h"

class LoomHelper : public engine::Behaviour {
public:
    // Main thread only. Once per process while an App is running: creates the
    // dispatcher object. Later calls do nothing (also after the dispatcher was
    // disabled, which happens only when the app ends).
    static void Initialize();
    // Initialize(), then the dispatcher (null when none). Main thread only.
    static LoomHelper* Current();

    // Any thread. Runs `action` on the main thread in the dispatcher's next frame.
    static void QueueOnMainThread(std::function<void()> action);
    // Any thread. Files the action, one frame later on the main thread, with
    // the due time (level time then + `time`); with `time` <= 0 it runs in
    // that same frame.
    static void QueueOnMainThread(std::function<void()> action, float time);

    // Forgets the dispatcher and both queues and allows a new Initialize()
    // (tests, between cases).
    static void ResetForTests();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unregister();
};
