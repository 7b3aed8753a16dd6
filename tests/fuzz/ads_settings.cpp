// The ads stand-in's settings file ("ads_settings.json" in the data folder):
// any text gives settings within their documented ranges, and text that is
// refused gives exactly the defaults.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "services/ads/local_ads_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the log level is not set again for each
    // input.
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    using services::LocalAdsSettings;
    // The input has no terminating zero, so its length has to travel with it.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const LocalAdsSettings settings = LocalAdsSettings::Parse(text, &error);
    const auto defaults = LocalAdsSettings::Defaults();
    for (std::size_t i = 0; i < settings.formats.size(); ++i) {
        const auto& format = settings.formats[i];
        // Written as a negated range check because comparisons with NaN are false: a NaN passes
        // neither bound and traps, while a test for "below 0 or above the limit" would let it
        // through.
        if (!(format.latency >= 0 && format.latency <= LocalAdsSettings::kMaxLatency) ||
            !(format.countdown >= 0 && format.countdown <= LocalAdsSettings::kMaxCountdown)) {
            __builtin_trap();
        }
        // A non-empty error means the text was refused, and then no field may keep a value from
        // it.
        if (!error.empty() && (format.answer != defaults[i].answer ||
                               format.latency != defaults[i].latency ||
                               format.countdown != defaults[i].countdown)) {
            __builtin_trap();
        }
    }
    if (settings.revenue.micros < 0) __builtin_trap();
    return 0;
}
