// Event goal lines: a goal that reads shows a text whose values it has.
#include <cstddef>
#include <cstdint>

#include "cardtable/goals/level_goal.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto goal = cardtable::goals::ParseGoalLine(fuzz::Text(data, size));
    if (!goal) return 0;
    if (goal->seconds_limit < 0 || goal->move_limit < 0) __builtin_trap();
    const auto text = cardtable::goals::ChooseGoalText(*goal);
    if (text.value_count < 0 || text.value_count > 2) __builtin_trap();
    (void)cardtable::goals::RemainText(*goal, 7, 65);
    (void)cardtable::goals::RemainingTimeText(cardtable::goals::RemainingSeconds(*goal, 1 << 30));
    return 0;
}
