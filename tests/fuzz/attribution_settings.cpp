// "attribution_settings.json" in the data folder: a token it names is used
// only when it has the token's form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/files/paths.h"
#include "fuzz_support.h"
#include "services/attribution/attribution_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    static const bool ready = [] {
        unsetenv(services::AttributionHelper::kTokenEnvironmentVariable);
        engine::Paths::SetDataFolder(fuzz::Scratch("attribution_settings"));
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(engine::Paths::DataFolder() / services::AttributionHelper::kSettingsFileName,
                    data, size);
    if (!services::AttributionHelper::IsValidAppToken(services::AttributionHelper::AppToken()))
        __builtin_trap();
    return 0;
}
