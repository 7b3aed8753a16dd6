// The download service's reply body is outside input: reading the file's
// address from it must never crash, and an address it gives is never empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/bundles/assetbundle_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto url = AssetbundleHelper::ReadReplyUrl(body);
    if (url && url->empty()) std::abort();
    return 0;
}
