// Catalogue text from a downloaded bundle: every reader must take any text,
// and every entry it keeps must name only safe bundle files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "screens/themes/theme_configs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    using namespace ThemeConfigs;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : ReadPokerBackgrounds(text)) {
        if (!IsBundleName(entry->asset_bundle)) __builtin_trap();
    }
    for (const auto& entry : ReadPlayBackgrounds(text)) {
        if (!IsBundleName(entry->asset_bundle) || !IsBundleName(entry->asset_bundle_thumbnail)) {
            __builtin_trap();
        }
    }
    for (const auto& entry : ReadPokerFronts(text)) {
        if (!IsBundleName(entry->asset_bundle) || !IsBundleName(entry->asset_bundle_thumbnail)) {
            __builtin_trap();
        }
    }
    int index = 0;
    for (const auto& entry : ReadThemeSkins(text)) {
        if (!IsBundleName(entry->asset_bundle) || entry->skin_index != ++index) __builtin_trap();
    }
    // The path catalogue, with every named file holding the same text.
    const TextLookup same = [text](std::string_view) { return std::optional<std::string>(text); };
    for (const auto& path : ReadAnimations(text, same)) {
        if (path->running_paths.empty()) __builtin_trap();
    }
    return 0;
}
