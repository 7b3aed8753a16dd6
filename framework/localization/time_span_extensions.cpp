/*
 * Formats a countdown with two localized units from one day upwards and with fixed digits below
 * that.
 */
#include "framework/localization/time_span_extensions.h"

#include "engine/base/format.h"
#include "framework/localization/localization_helper.h"

namespace Halcyra::Extensions {

std::string TimeSpanExrensions::ToShortString(engine::TimeSpan time_span) {
    if (time_span.Ticks() < 0) return "00:00";
    const int days = time_span.Days();
    const int hours = time_span.Hours();
    const int minutes = time_span.Minutes();
    const int seconds = time_span.Seconds();
    if (days > 0) {
        const auto table = Localization::LocalizationHelper::Get("normal_regions");
        // The first non-zero part after the days picks the format: 2 days and 5 minutes passes (2,
        // 5) to "numbers_day_minutes", and exactly 2 days passes (2, 0) to "numbers_day_seconds".
        if (hours > 0) return engine::Format(table->GetString("numbers_day_hours"), days, hours);
        if (minutes > 0) {
            return engine::Format(table->GetString("numbers_day_minutes"), days, minutes);
        }
        return engine::Format(table->GetString("numbers_day_seconds"), days, seconds);
    }
    if (hours > 0) return engine::Format("{0:D2}:{1:D2}:{2:D2}", hours, minutes, seconds);
    // 65 seconds gives "01:05", while 3600 seconds takes the line above and gives "01:00:00".
    return engine::Format("{0:D2}:{1:D2}", minutes, seconds);
}

}  // namespace Halcyra::Extensions
