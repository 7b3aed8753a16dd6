#pragma once
// TimeSpanExrensions::ToShortString: the countdown text of the whole game.
//
//   negative span         "00:00"
//   with whole days       the "normal_regions" format "numbers_day_hours" with
//                         (days, hours), else "numbers_day_minutes" with
//                         (days, minutes), else "numbers_day_seconds" with
//                         (days, seconds)
//   with hours            "hh:mm:ss"
//   otherwise             "mm:ss"
// Components, not totals; seconds truncated. The day formats are localized
// texts, so they go through engine::Format: a missing key shows the key, a
// broken pattern shows itself, neither throws.

#include <string>

#include "engine/base/datetime.h"

namespace Halcyra::Extensions {

class TimeSpanExrensions {
public:
    static std::string ToShortString(engine::TimeSpan time_span);
};

}  // namespace Halcyra::Extensions
