// The remote configuration file and the built-in defaults: both are JSON
// objects of key to value, and whatever they hold reads as text or is
// refused with a logged error.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "services/firebase/firebase_helper.h"
#include "services/firebase/local_app_platform_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto text = fuzz::Text(data, size);
    (void)services::ParseRemoteValues(text, "remote_config.json");
    FirebaseHelper::ResetForTests();
    if (FirebaseHelper::LoadDefaults(text)) {
        for (const auto& [key, value] : FirebaseHelper::remote_config_defaults()) {
            (void)FirebaseHelper::GetIntValue(key);
            (void)FirebaseHelper::GetFloatValue(key);
        }
    }
    return 0;
}
