// A language's string table: loaded, every text reads and formats.
#include <cstddef>
#include <cstdint>

#include "engine/base/format.h"
#include "framework/localization/localization_helper.h"
#include "fuzz_support.h"

// Loads the input as a string table, then uses the text found for each of four keys, the empty key
// included, as a format pattern with an int, a string and a double.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    Halcyra::Localization::LocalizationHelper table;
    if (!table.LoadJson(fuzz::Text(data, size), "English.json")) return 0;
    for (const char* key : {"CultureInfo", "title", "goal_moves", ""}) {
        // The pattern is the table's own text, so its placeholders may not match the three
        // arguments.
        const std::string text = table.GetString(key, "fallback");
        (void)engine::Format(text, 3, "x", 2.5);
    }
    (void)table.GetCultureInfo();
    return 0;
}
