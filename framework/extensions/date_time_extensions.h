#pragma once
#include "engine/base/datetime.h"

namespace Halcyra::Extensions::DateTimeExtensions {

// Midnight of the Sunday on or before `today` (a Sunday gives its own date).
engine::DateTime WeekStartSunday(engine::DateTime today);

}  // namespace Halcyra::Extensions::DateTimeExtensions
