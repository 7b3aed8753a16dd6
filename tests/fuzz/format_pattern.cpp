// Format patterns come from string tables: any pattern with any specifier
// shows as text, never a crash. The first byte splits the input into the
// pattern and a number specifier.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/base/datetime.h"
#include "engine/base/format.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const std::string_view all = fuzz::Text(data + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], all.size());
    const std::string_view pattern = all.substr(split);
    const std::string_view specifier = all.substr(0, split);
    const engine::FormatArg args[] = {
        engine::FormatArg(std::int64_t{-1234567}),
        engine::FormatArg(std::numeric_limits<std::uint64_t>::max()),
        engine::FormatArg(3.25),
        engine::FormatArg(std::numeric_limits<double>::quiet_NaN()),
        engine::FormatArg(true),
        engine::FormatArg(std::string_view("text")),
        engine::FormatArg(engine::TimeSpan(1, 2, 3, 4, 5)),
    };
    (void)engine::FormatArgs(pattern, args);
    (void)engine::FormatNumber(1234.5678, specifier);
    (void)engine::FormatNumber(std::numeric_limits<std::int64_t>::min(), specifier);
    return 0;
}
