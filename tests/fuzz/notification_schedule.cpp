// The notification stand-in's schedule file: the reader must never crash on
// any text, and a schedule it reads must write a text that reads back to the
// same schedule.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "progression/startup/notification_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto schedule = NotificationPlugin::Parse(text);
    if (!schedule) return 0;
    const auto again = NotificationPlugin::Parse(NotificationPlugin::Serialize(*schedule));
    if (!again || !(*again == *schedule)) __builtin_trap();
    return 0;
}
