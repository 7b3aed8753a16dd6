#pragma once
// MyNotificationHelper: the one local notification, id 8849124, posted when
// the player taps the start ad (its texts "title_notification_click_ad" and
// "message_notification_click_ad" from the region "normal_regions", "" when
// missing) and removed at every start and every return from the
// background. It goes through NotificationPlugin.
//
// Main thread only.

class MyNotificationHelper {
public:
    static constexpr long long kNotificationId = 8849124;

    static void ShowNotification();
    static void RemoveNotifications();
    // The process was started by tapping the notification (the desktop's
    // --from-notification): it leaves the shade as a tapped one does.
    static void OpenedFromNotification();
};
