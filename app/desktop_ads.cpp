/*
 * Installs the local ads SDK, then links the ad, pacing, orientation and screen-size helpers
 * through callbacks. Connect only stores these; the work inside them happens when a helper calls
 * one.
 */
#include "app/desktop_ads.h"

#include <string_view>

#include "progression/popups/my_stack_helper.h"
#include "progression/startup/my_notification_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/system_info_helper.h"
#include "screens/layout/orientation_helper.h"
#include "screens/layout/screen_size_helper.h"
#include "services/ads/google_ad_helper.h"
#include "services/ads/local_ads_sdk.h"
#include "services/ads/my_ad_helper.h"

namespace desktop_ads {

void Connect() {
    GoogleAdHelper::SetSdk(services::LocalAdsSdk::InDataFolder());
    GoogleAdHelper::Hooks service;
    // Looked up on request, not here, because Connect runs before the start-up initialises
    // PlatformStringHelper.
    service.unit_id = [](std::string_view key) { return PlatformStringHelper::GetString(key); };
    service.high_end = [] { return SystemInfoHelper::IsHighEquipment(); };
    service.input_hold = [](float seconds) { MyStackHelper::AppendInputBusy(seconds, nullptr); };
    // Set every hook before this move; one assigned to the local afterwards would not reach the
    // helper.
    GoogleAdHelper::SetHooks(std::move(service));
    MyAdHelper::Hooks pacing;
    // The caller chooses the key here, unlike the board's fixed one.
    pacing.orientation_disable = [](std::string_view key) {
        OrientationHelper::OrientationDisable(key);
    };
    pacing.orientation_recover = [](std::string_view key) {
        OrientationHelper::OrientationRecover(key);
    };
    // A tapped start ad leaves the player a notification to come back by.
    pacing.ad_click = [] { MyNotificationHelper::ShowNotification(); };
    MyAdHelper::SetHooks(std::move(pacing));
    OrientationHelper::SetBannerControls([] { GoogleAdHelper::ShowBanner(); },
                                         [] { GoogleAdHelper::DestroyBanner(); });
    // Passed as a function, not a number, so later readings don't keep the height from start-up.
    ScreenSizeHelper::SetBannerHeightSource([] { return GoogleAdHelper::GetHeightInPixels(); });
}

}  // namespace desktop_ads
