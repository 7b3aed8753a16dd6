// Speed of the platform pieces that run on the main thread with the player
// waiting: bundle verification (MD5 of a downloaded file), deciphering a
// level file, and saving the player record into the preference store.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/md5.h"
#include "engine/crypto/random.h"
#include "engine/prefs/preference_store.h"

namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and the same path is returned afterwards. The process id in
// the name keeps two runs at the same time out of each other's files.
fs::path ScratchFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("velmora_bench_" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// 50 shifted left by 20 bits is 52,428,800 bytes.
constexpr std::size_t kBundleBytes = 50u << 20;

// The library may call a benchmark function several times while it settles on a round count; the
// static keeps the file from being written again each time. The fixed seed gives the same content
// on every run.
const fs::path& BundleFile() {
    static const fs::path file = [] {
        fs::path path = ScratchFolder() / "big.assetbundle";
        std::vector<char> bytes(kBundleBytes);
        engine::Random random(5);
        for (auto& byte : bytes) byte = static_cast<char>(random.NextU64());
        // The stream is a temporary, destroyed at the end of this statement, which flushes and
        // closes the file before anyone hashes it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
        return path;
    }();
    return file;
}

void BM_Md5OfFile50MB(benchmark::State& state) {
    const fs::path& file = BundleFile();
    for (auto _ : state) benchmark::DoNotOptimize(engine::Md5HexOfFile(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBundleBytes));
}
BENCHMARK(BM_Md5OfFile50MB)->Unit(benchmark::kMillisecond);

// The same bytes already in memory: OpenSSL's own digest speed, the ceiling for the file read.
void BM_Md5InMemory50MB(benchmark::State& state) {
    // Only the length has to match the file, as MD5 does the same work whatever the byte values
    // are.
    std::vector<std::uint8_t> bytes(kBundleBytes, 0x5a);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Md5Hex(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBundleBytes));
}
BENCHMARK(BM_Md5InMemory50MB)->Unit(benchmark::kMillisecond);

// 10,000 level lines "Base64(iv):Base64(ciphertext)", each about 300 bytes
// of ciphertext (a 104-card deal as comma-separated values).
void BM_DecipherLevelLines10k(benchmark::State& state) {
    // 32 characters make a 32-byte key, which selects AES-256.
    const std::string key_text = "0123456789abcdef0123456789abcdef";
    const std::vector<std::uint8_t> key(key_text.begin(), key_text.end());
    engine::Random random(9);
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i) {
        std::string deal;
        for (int card = 0; card < 104; ++card) {
            if (card) deal += ',';
            deal += std::to_string(random.Range(-52, 53));
        }
        // CBC takes an IV of one AES block, 16 bytes. Each line gets its own, so the timed loop
        // has to decode an IV for every line too.
        std::vector<std::uint8_t> iv(16);
        for (auto& byte : iv) byte = static_cast<std::uint8_t>(random.NextU64());
        const auto sealed =
            engine::AesCbcEncrypt(key, iv, std::vector<std::uint8_t>(deal.begin(), deal.end()));
        lines.push_back(engine::Base64Encode(iv) + ":" + engine::Base64Encode(*sealed));
    }
    for (auto _ : state) {
        // Built once per round and shared by all 10,000 lines, so its set-up is measured but
        // spread thin.
        engine::AesCbcDecryptor decryptor(key);
        std::size_t total = 0;
        for (const auto& line : lines) {
            // The Base64 alphabet has no colon, so the first one found is the separator between IV
            // and ciphertext.
            const std::size_t colon = line.find(':');
            const auto iv = engine::Base64Decode(std::string_view(line).substr(0, colon));
            const auto body = engine::Base64Decode(std::string_view(line).substr(colon + 1));
            const auto plain = decryptor.Decrypt(*iv, *body);
            total += plain->size();
        }
        benchmark::DoNotOptimize(total);
    }
    // Rounds times 10,000 lines, so the report reads as lines per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_DecipherLevelLines10k)->Unit(benchmark::kMillisecond);

void BM_PrefsSave200KB(benchmark::State& state) {
    // Opened before the loop, so opening the database is not timed. The store closes when the
    // function returns, ahead of the folder's removal in main.
    engine::PreferenceStore store(ScratchFolder() / "prefs.sqlite");
    std::string record(200 * 1024, 'a');
    char flip = 'a';
    for (auto _ : state) {
        // flip starts as 'a', so the first round stores 'b', the second 'a', and so on; each value
        // differs from the one saved just before.
        record[0] = flip = flip == 'a' ? 'b' : 'a';  // a real change every save
        store.SetString("velmora_game_data", record);
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(BM_PrefsSave200KB)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the scratch folder has to be removed after the
// last benchmark. If a filter skipped every benchmark that uses the folder, the call here creates
// it and then removes it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(ScratchFolder());
    return 0;
}
