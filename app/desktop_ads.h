#pragma once
// The ad service as the desktop build hosts it: the local ads stand-in in
// place of the platform SDK, the seams of the ad service and the pacing
// rules into the layers above services, and the banner rule's controls and
// height. The start-up then starts the service, requests the start ad and
// shows it; the app object tries the app-open ad on return.

namespace desktop_ads {

// Before the start-up runs.
void Connect();

}  // namespace desktop_ads
