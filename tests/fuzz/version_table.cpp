// The version table comes from a downloadable bundle: reading it must never
// crash, and every version it yields must read back the same from its
// dotted form, whatever the padding of missing parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "progression/popups/application_version_helper.h"

namespace {

using Helper = ApplicationVersionHelper;

std::string Dotted(const Helper::Version& version, std::size_t parts) {
    std::string text;
    for (std::size_t i = 0; i < parts; ++i) {
        if (i) text += '.';
        text += std::to_string(version.parts[i]);
    }
    return text;
}

void CheckVersion(const Helper::Version& version) {
    for (std::size_t parts = 2; parts <= 4; ++parts) {
        bool dropped = false;
        for (std::size_t i = parts; i < 4; ++i) dropped |= version.parts[i] != 0;
        if (dropped) continue;
        const auto again = Helper::ParseVersion(Dotted(version, parts));
        if (!again || !(*again == version)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto version = Helper::ParseVersion(text)) CheckVersion(*version);
    const auto table = Helper::ParseTable(text);
    if (!table) return 0;
    CheckVersion(table->newest);
    CheckVersion(table->minimum);
    for (bool play_mute : {false, true}) {
        const Helper::Prompt prompt = Helper::Decide(*table, table->minimum, play_mute);
        // Running the newest version never prompts.
        if (Helper::Decide(*table, table->newest, play_mute) != Helper::Prompt::None) std::abort();
        if (prompt == Helper::Prompt::Forced) std::abort();  // the minimum is supported
    }
    return 0;
}
