/*
 * Turns engine lifecycle calls into the app's hooks, timing each absence between pause changes.
 */
#include "framework/core/program.h"

#include "engine/app/time.h"

namespace Halcyra {

void Program::Start() {
    OnAppStart();
}

void Program::OnApplicationPause(bool pause) {
    if (pause == is_pause_) return;
    is_pause_ = pause;
    const float now = engine::Time::RealtimeSinceStartup();
    if (pause) {
        OnAppResume();
    } else {
        OnAppActive(now - realtime_since_startup_);
    }
    // Written after the hook, which needs the old value: leaving at 100 and returning at 130
    // passes 30.
    realtime_since_startup_ = now;
}

void Program::OnApplicationQuit() {
    OnAppExit();
}

}  // namespace Halcyra
