#pragma once
// PlatformHelper: the platform constants, the bundle root folder name and the
// platform string table "GooglePlay.csv" with the support and store links.
//
// The table: lines split on "\n", fields on ","; field 2 is the key, field 3
// (trimmed) the value, field 1 is ignored; lines with fewer than three fields
// are skipped. A repeated key is a content error: it is logged and the first
// value is kept, so start-up goes on.
//
// Links open through engine::Device::OpenUrl, which accepts only http, https
// and mailto and never goes through a shell; a table value of any other
// scheme is refused there with a log line.
//
// Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/device.h"
#include "engine/routine/routine.h"

namespace Halcyra::Platform {

class PlatformHelper {
public:
    static constexpr std::string_view kTableName = "GooglePlay.csv";

    // Start-up step: loads the table when the text asset is found (it stays
    // unloaded otherwise), then waits one frame.
    static engine::Routine StartInitialized();
    // The loading part of StartInitialized; false when the asset is missing.
    static bool LoadTable();
    // Parses one table text (repeated keys logged, first value kept).
    static std::map<std::string, std::string, std::less<>> ParseTable(std::string_view text);
    static void UnloadForTests();

    // Nothing when the table was never loaded; "" when the key is missing.
    static std::optional<std::string> ReadConfig(std::string_view string_key);

    // Opens "mailto:<support_email>?subject=<subject>&body=<body>", every
    // part escaped as URI text (the address around its last "@"). False when no address is
    // configured or the link was refused.
    static bool SendEmail(std::string_view subject, std::string_view body);
    // Opens the configured "store_url".
    static bool JoinMarket();
    // Sends the app to the background; the process goes on.
    static void ApplicationQuit();

    static std::string GetBundleRootPath();
    static std::string GetBundleRootPath(int memory_mb, engine::PixelSize screen);
    static std::string GetBundleRootPathWithNormal();
    static std::string GetBundleRootPathWithLowMemory();
    static std::string GetPlatformString() { return "GooglePlay"; }
    static std::string GetPlatformName() { return "Android"; }

    // Percent-encoding of everything but unreserved characters (RFC 3986).
    static std::string EscapeUriText(std::string_view text);
};

}  // namespace Halcyra::Platform
