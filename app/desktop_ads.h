#pragma once
// The ad service as the desktop start-up wires it: the local ads stand-in,
// the seams of the ad service and the pacing rules into the layers above
// services, and the banner rule's controls and height.
#include <functional>

#include "engine/routine/routine.h"

namespace desktop_ads {

// Hands in the stand-in and the seams; then the service starts (awaited, as
// the start-up awaits the SDK's initialisation) and, 0.25 s later, the
// start ad is requested; `show_ad_panel` (may be null) runs when it is.
engine::Routine StartAds(const std::function<void()>& show_ad_panel);
// Real seconds since start-up when the app went to the background, and the
// return: the app-open rule when the player was away at least the remote
// "openAdWithIntervals" seconds.
void WentToBackground();
void CameBack();

}  // namespace desktop_ads
