#pragma once
// Program: the app object. The game's app behaviour derives from it and fills
// in the four hooks; the base turns the engine's lifecycle notices into them:
//
//   OnAppStart()             once, on the app object's first frame
//   OnAppResume()            the app went to the background (on leaving)
//   OnAppActive(seconds)     it came back, after `seconds` real seconds away
//   OnAppExit()              the app is quitting
//
// A pause notice equal to the last one seen is ignored, so repeated notices
// (and the not-paused notice some platforms send at start-up) run nothing.
// Time away is measured on the engine's real clock (Time::RealtimeSinceStartup),
// which keeps counting in the background.

#include "framework/core/singleton_behaviour.h"

namespace Halcyra {

class Program : public Helpers::SingletonBehaviour<Program> {
public:
    bool IsPause() const { return is_pause_; }

protected:
    virtual void OnAppStart() {}
    virtual void OnAppResume() {}
    virtual void OnAppActive(float leave_second) { (void)leave_second; }
    virtual void OnAppExit() {}

    void Start() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

private:
    bool is_pause_ = false;
    float realtime_since_startup_ = 0;  // real seconds at the last pause-state change
};

}  // namespace Halcyra
