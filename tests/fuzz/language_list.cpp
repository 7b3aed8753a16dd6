// The language list ("languages.json") and the choice made from it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/assets/json_config.h"
#include "framework/localization/language_config.h"
#include "fuzz_support.h"

// Reads the input as a LanguageConfig record, then has Choose pick for three device languages,
// each with and without "Japanese" as the last argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    using Halcyra::Localization::LanguageConfig;
    const auto list =
        Halcyra::Configs::ReadJsonRecord<LanguageConfig>(fuzz::Text(data, size), "languages.json");
    for (const char* device : {"English", "Chinese", "Unknown"}) {
        const auto chosen = LanguageConfig::Choose(list, device, std::nullopt);
        const auto preferred = LanguageConfig::Choose(list, device, std::string("Japanese"));
        // Nothing returns early above, so Choose must name a file even when the input gave no
        // usable list.
        if (chosen.FileName.empty() || preferred.FileName.empty()) __builtin_trap();
    }
    return 0;
}
