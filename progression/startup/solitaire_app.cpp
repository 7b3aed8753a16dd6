/*
 * Reacts to the app leaving, quitting and coming back. Leaving and quitting run the base class
 * first, then the record flush. Coming back runs its hooks in order and ends in one of three ways:
 * blocked as busy, restarted, or a call at the end of the frame.
 */
#include "progression/startup/solitaire_app.h"

#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/templates/component_registry.h"
#include "framework/core/block_helper.h"
#include "progression/startup/my_game_helper.h"

namespace {

void Run(const StartupHooks::Call& call) {
    if (call) call();
}

}  // namespace

void SolitaireApp::OnAppResume() {
    Program::OnAppResume();
    Run(MyGameHelper::Hooks().flush_record);
    engine::Log::Info("Left for the background; the player record is flushed");
}

void SolitaireApp::OnAppExit() {
    Program::OnAppExit();
    Run(MyGameHelper::Hooks().flush_record);
    engine::Log::Info("Quitting; the player record is flushed");
}

void SolitaireApp::OnAppActive(float leave_second) {
    char away[32];
    std::snprintf(away, sizeof away, "%.1f", leave_second);
    engine::Log::Info(std::string("Back after ") + away + " s away");
    StartupHooks& hooks = MyGameHelper::Hooks();
    Run(hooks.remove_notifications);
    // Without this hook the threshold is 0, so even the shortest absence tries the ad. That
    // happens before the busy check, which therefore holds back the restart but not the ad.
    const float open_ad_intervals = hooks.open_ad_intervals ? hooks.open_ad_intervals() : 0;
    if (leave_second >= open_ad_intervals) Run(hooks.show_app_open_ad);
    if (BlockHelper::IsBusying()) {
        engine::Log::Warning(std::string(kBusyWarning));
        return;
    }
    // Strictly more: exactly 10800 s still takes the end-of-frame path.
    if (leave_second > kRestartSeconds) {
        StartRoutine(MyGameHelper::ApplicationStart());
        return;
    }
    DelayDo(engine::WaitForEndOfFrame(), [] { Run(MyGameHelper::Hooks().raise_app_active); });
}

void SolitaireApp::RegisterComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    if (!registry.Has("SolitaireApp")) registry.Register<SolitaireApp>("SolitaireApp", {});
}
