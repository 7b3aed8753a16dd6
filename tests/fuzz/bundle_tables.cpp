// The MD5 compatibility table and the bundle manifest are downloaded or
// built text: reading them must never crash, and whatever is kept must be
// safe to use as a path and to compare as an MD5.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "services/bundles/assetbundle_helper.h"

namespace {

bool IsLowerMd5(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const auto& [name, pair] : AssetbundleHelper::ParseMD5Table(text)) {
        if (!IsLowerMd5(pair.lower_md5) || !IsLowerMd5(pair.newer_md5)) std::abort();
        (void)name;
    }

    std::set<std::string> seen;
    for (const auto& [name, md5] : AssetbundleHelper::ParseManifest(text).entries) {
        if (!AssetbundleHelper::IsBundleName(name) || !IsLowerMd5(md5)) std::abort();
        if (!seen.insert(name).second) std::abort();
    }
    return 0;
}
