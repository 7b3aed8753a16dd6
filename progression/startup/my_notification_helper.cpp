#include "progression/startup/my_notification_helper.h"

#include <string>
#include <string_view>

#include "framework/localization/localization_helper.h"
#include "progression/startup/notification_plugin.h"

namespace {

// The table answers a missing key with the key itself; the notification
// shows nothing rather than a key.
std::string Text(std::string_view key) {
    auto table = Halcyra::Localization::LocalizationHelper::Get(
        Halcyra::Localization::LocalizationHelper::kDefaultRegion);
    std::string text = table->GetString(key);
    return text == key ? std::string() : text;
}

}  // namespace

void MyNotificationHelper::ShowNotification() {
    NotificationPlugin::showNotification(Text("title_notification_click_ad"),
                                         Text("message_notification_click_ad"), kNotificationId);
}

void MyNotificationHelper::RemoveNotifications() {
    NotificationPlugin::removeNotification(kNotificationId);
}

void MyNotificationHelper::OpenedFromNotification() {
    NotificationPlugin::openNotification(kNotificationId);
}
