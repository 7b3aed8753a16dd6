// "PhoneSafeArea.json", the per-model safe-area table.
#include "screens/layout/phone_safe_area.h"

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

// Hands the input to PhoneSafeArea::Parse and drops the result, so a run fails only if parsing
// itself does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    (void)PhoneSafeArea::Parse(fuzz::Text(data, size), "PhoneSafeArea.json");
    return 0;
}
