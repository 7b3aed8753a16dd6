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
//
// RunAsync runs work on a small pool of threads, at most maxThreads at once.
// A caller that finds all slots taken waits in 1 ms sleeps until one frees;
// the slot is taken by compare-and-swap, so several callers racing for the
// last slot never push the count past the cap. Work that fails is caught and
// logged ("线程运行失败") and gives its slot back. Work must not touch game
// state: it hands its results to the game through QueueOnMainThread. It must
// not call RunAsync itself either, since with every slot held by such work
// the pool would wait for itself. The pool's threads are joined at exit
// (JoinThreads), never detached.

#include <functional>
#include <thread>

#include "engine/routine/behaviour.h"

class LoomHelper : public engine::Behaviour {
public:
    // Main thread only. Once per process while an App is running: creates the
    // dispatcher object. Later calls do nothing (also after the dispatcher was
    // disabled, which happens only when the app ends). Called from another
    // thread it logs an error and creates nothing.
    static void Initialize();
    // Initialize(), then the dispatcher (null when none). Main thread only.
    static LoomHelper* Current();

    // Any thread. Runs `action` on the main thread in the dispatcher's next frame.
    static void QueueOnMainThread(std::function<void()> action);
    // Any thread. Files the action, one frame later on the main thread, with
    // the due time (level time then + `time`); with `time` <= 0 it runs in
    // that same frame.
    static void QueueOnMainThread(std::function<void()> action, float time);

    static constexpr int maxThreads = 8;
    // Any thread. Runs `a` on a pool thread once a slot is free (the caller
    // waits until then). The answer is always null: there is no handle to
    // wait on; the work reports back through QueueOnMainThread. Called on the
    // main thread it first makes sure the dispatcher exists (Initialize);
    // from any other thread it never creates it.
    static std::thread* RunAsync(std::function<void()> a);
    // Work taken in by RunAsync and not finished yet.
    static int numThreads();
    // Waits for every piece of work taken in so far, then joins the pool's
    // threads. The app calls it when it quits; a later RunAsync starts a new
    // pool. Not from inside pool work.
    static void JoinThreads();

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
