// A downloaded manifest is opened from whatever bytes arrived: opening and
// reading it must never crash, and its table keeps only safe names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "services/bundles/assetbundle_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return std::filesystem::temp_directory_path() /
               ("velmora_fuzz_manifest_" + std::to_string(::getpid()) + ".tmp");
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto bundle =
        engine::AssetBundle::Open(file, std::string(AssetbundleHelper::kManifestName));
    if (bundle) {
        for (const auto& [name, md5] :
             AssetbundleHelper::LoadHashFromAssetbundle(*bundle).entries) {
            if (!AssetbundleHelper::IsBundleName(name) || md5.size() != 32) std::abort();
        }
    }
    return 0;
}
