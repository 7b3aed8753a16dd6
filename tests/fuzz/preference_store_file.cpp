// The preference store's file as found on disk: opening any bytes must never
// crash, hang or lose the file silently. Whatever the store reads it must be
// able to save over and read back; a file it cannot use is moved aside, never
// deleted. Each run works in a fresh folder, removed afterwards.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // In memory where there is a tmpfs: every store close syncs its file,
        // and a disk's sync would set the pace.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        return base / ("velmora_fuzz_store_" + std::to_string(::getpid()));
    }();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "prefs.sqlite";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const engine::PreferenceStoreOptions options{
        .busy_timeout_ms = 0, .open_attempts = 1, .vfs = {}};
    {
        engine::PreferenceStore store(file, options);
        if (store.GetState() == engine::PreferenceStore::State::kReady) {
            const bool set_aside = !store.SetAsidePath().empty();
            if (set_aside && !std::filesystem::exists(store.SetAsidePath())) __builtin_trap();
            store.SetInt("fuzz_written", 7);
            if (store.Save()) {
                engine::PreferenceStore again(file, options);
                if (again.GetInt("fuzz_written", -1) != 7) __builtin_trap();
            }
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
