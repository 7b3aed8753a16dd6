// The built-in file lists ("builds_files_both", "builds_local"): one file
// name per line, matched against bundle file names.
#include <cstddef>
#include <cstdint>

#include "framework/assets/file_helper.h"
#include "framework/assets/stream_asset_helper.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const auto list = Halcyra::Helpers::StreamAssetHelper::SplitList(fuzz::Text(data, size));
    for (const auto& entry : list) {
        if (entry.empty()) __builtin_trap();
        (void)Halcyra::Helpers::FileHelper::IsSameFile(entry, "local.assetbundle");
    }
    return 0;
}
