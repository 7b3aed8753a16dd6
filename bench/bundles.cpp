// The update pass hashes a device copy inside one frame before it decides
// whether to fetch a bundle; this is that frame's cost for the largest
// bundle the pass may refresh (the biggest shipped bundle on the
// "builds_files_both" list). Aim: under 8 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/assets/file_helper.h"

namespace {

namespace fs = std::filesystem;

fs::path LargestRefreshableBundle() {
    const fs::path shipped = fs::path(VELMORA_BINARY_DIR) / "app" / "shipped";
    std::ifstream list(shipped / "resources" / "builds_files_both.txt");
    fs::path largest;
    std::uintmax_t largest_size = 0;
    for (std::string name; std::getline(list, name);) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(shipped / name, error);
        if (!error && size > largest_size) {
            largest = shipped / name;
            largest_size = size;
        }
    }
    return largest;
}

void BM_Md5OfLargestRefreshableBundle(benchmark::State& state) {
    const fs::path file = LargestRefreshableBundle();
    if (file.empty()) {
        state.SkipWithError("no shipped bundles: build velmora_content first");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Halcyra::Helpers::FileHelper::GetMD5HashFromFile(file));
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(file));
    state.SetBytesProcessed(state.iterations() * size);
    state.SetLabel(file.filename().string() + ", " + std::to_string(size) + " bytes");
}
BENCHMARK(BM_Md5OfLargestRefreshableBundle)->Unit(benchmark::kMillisecond);

}  // namespace
