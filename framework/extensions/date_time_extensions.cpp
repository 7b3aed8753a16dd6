/*
 * Finds the start of a week by subtracting weekday numbers from a date stripped of its time.
 */
#include "framework/extensions/date_time_extensions.h"

namespace Halcyra::Extensions::DateTimeExtensions {

engine::DateTime WeekStartSunday(engine::DateTime today) {
    const int back =
        static_cast<int>(today.DayOfWeek()) - static_cast<int>(engine::DayOfWeek::Sunday);
    return today.Date().AddDays(-back);
}

}  // namespace Halcyra::Extensions::DateTimeExtensions
