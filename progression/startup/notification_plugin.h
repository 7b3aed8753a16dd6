#pragma once
// NotificationPlugin: the device's local-notification service. A desktop has
// none, so this stand-in keeps what a phone would show in the data folder,
// in "notifications.json":
//
//   {"pending": [{"id": 8849124, "title": "...", "message": "..."}],
//    "log": ["posted 8849124", "opened 8849124", "removed 8849124", ...]}
//
// `pending` is what the player would see in the notification shade; `log`
// the last kLogLimit things that happened to it. Posting an id again
// replaces its texts. A file that cannot be read or is not such a document
// counts as an empty schedule (logged) and is written anew on the next
// change, so a damaged file never stops start-up.
//
// Main thread only.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NotificationPlugin {
public:
    static constexpr std::string_view kFileName = "notifications.json";
    static constexpr std::size_t kLogLimit = 64;

    struct Notice {
        long long id = 0;
        std::string title;
        std::string message;
        friend bool operator==(const Notice&, const Notice&) = default;
    };
    struct Schedule {
        std::vector<Notice> pending;
        std::vector<std::string> log;
        friend bool operator==(const Schedule&, const Schedule&) = default;
    };

    static void showNotification(std::string_view title, std::string_view message, long long id);
    static void removeNotification(long long id);
    // The app was opened by tapping notification `id`: it leaves the shade.
    static void openNotification(long long id);

    // The stored schedule (empty when there is none or it is unreadable).
    static Schedule Read();
    // Nothing when `text` is not a schedule document.
    static std::optional<Schedule> Parse(std::string_view text);
    static std::string Serialize(const Schedule& schedule);
    static std::filesystem::path FilePath();
};
