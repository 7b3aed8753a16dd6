// A win-path file from a downloaded bundle: any text gives either no path or
// finite points centred on x = 0, and laying a flight out over them is safe.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "screens/themes/theme_configs.h"
#include "screens/themes/theme_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto points = ThemeConfigs::ReadPathPoints(text);
    if (!points) return 0;
    if (points->empty()) __builtin_trap();
    float low = points->front().x, high = low;
    for (const auto& p : *points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.z != 0) __builtin_trap();
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    if (std::abs(low + high) > 1e-3f * std::max(1.0f, high - low)) __builtin_trap();
    const auto plan = ThemeHelper::PlanWinFlight(*points, 52, [](float x) { return 540 + x * 100; },
                                                 {1080, 1920});
    if (plan.points.size() != 44) __builtin_trap();
    return 0;
}
