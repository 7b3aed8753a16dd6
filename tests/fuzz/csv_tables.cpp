// The CSV tables of the config and common bundles: the platform strings and
// links, the ad-unit strings, the sound keys and the special device models.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/strings.h"
#include "framework/assets/platform_helper.h"
#include "fuzz_support.h"
#include "screens/device/my_audio_helper.h"
#include "screens/device/platform_string_helper.h"
#include "screens/device/special_device_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto text = fuzz::Text(data, size);
    (void)Halcyra::Platform::PlatformHelper::ParseTable(text);
    (void)MyAudioHelper::ParseTable(text);
    (void)PlatformStringHelper::ParseTable(text);
    const std::string table(text);
    SpecialDeviceHelper::Load("moto g pure 2021", &table);
    for (const std::string_view line : engine::Split(text, '\n')) (void)engine::SplitCsvLine(line);
    return 0;
}
