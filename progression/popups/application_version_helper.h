#pragma once
// ApplicationVersionHelper: the update prompt, a popup-queue step driven by
// the table "application_version.csv".
//
// Table: lines split on "\n", empty (or blank) lines ignored; of the rest,
// line 1 holds the newest version and line 2 the minimum supported one,
// each as the second comma-separated field, trimmed. A version has two to
// four numeric parts ("1.3" equals "1.3.0" and "1.3.0.0": missing parts
// count 0). A table that is missing, has fewer than two lines, a line
// without a second field or a field that is not such a version shows
// nothing (the step answers false; a malformed table is logged).
//
// At launch (play_mute false) the prompt shows whenever the newest version
// is above the running one; after a game (play_mute true) only when the
// running version is below the minimum. It opens over the default stack
// "message_clear_scene.prefab" (closable) when the running version is at
// least the minimum, else "message_scene.prefab" (confirm only). Confirm
// opens the store page and leaves the box open; any other answer closes it.
#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

class ApplicationVersionHelper {
public:
    static constexpr std::string_view kTableName = "application_version.csv";
    static constexpr const char* kClearTemplate = "message_clear_scene.prefab";
    static constexpr const char* kForcedTemplate = "message_scene.prefab";

    struct Version {
        std::array<long, 4> parts{};
        friend auto operator<=>(const Version&, const Version&) = default;
        friend bool operator==(const Version&, const Version&) = default;
    };
    struct VersionTable {
        Version newest;
        Version minimum;
    };
    enum class Prompt { None, Closable, Forced };

    // Nothing for anything but two to four dot-separated runs of digits
    // (each below 2^31), surrounding white space allowed.
    static std::optional<Version> ParseVersion(std::string_view text);
    static std::optional<VersionTable> ParseTable(std::string_view text);
    static Prompt Decide(const VersionTable& table, const Version& running, bool play_mute);

    // Appends the update-prompt step to the popup queue.
    static void OpenApplicationVersion(bool play_mute);
    // The step itself: true when it opened the prompt.
    static bool ShowApplicationVersion(bool play_mute);
};
