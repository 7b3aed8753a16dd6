#pragma once
// SolitaireApp: the app object's behaviour, created from "SoliatireApp.prefab"
// once the loading bar has ended; from then on it is what Program::Get
// returns, and long routines that must outlive screens run on it.
//
//   leaving (OnAppResume) and quitting (OnAppExit): the whole player record
//       is written to the preference store.
//   returning (OnAppActive), in this order: the notification is removed; the
//       app-open ad is tried when the seconds away reach the remote float
//       "openAdWithIntervals"; a held BlockHelper token logs a warning and
//       stops here; more than kRestartSeconds away runs the short restart on
//       this object; otherwise "AppActive" is raised on the top scene of the
//       default stack at the end of the frame.
//
// Calls go through MyGameHelper::Hooks().
#include <string_view>

#include "framework/core/program.h"

class SolitaireApp : public Halcyra::Program {
public:
    static constexpr float kRestartSeconds = 10800;
    static constexpr std::string_view kBusyWarning = "游戏正在忙碌中，不允许重启...";

    static void RegisterComponents();

protected:
    void OnAppResume() override;
    void OnAppActive(float leave_second) override;
    void OnAppExit() override;
};
