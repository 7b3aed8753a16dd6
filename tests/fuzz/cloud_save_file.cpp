// The game-services stand-in's saved-game file and its settings file: the
// reader must refuse anything that is not a whole file without crashing or
// allocating past its limits, a file it accepts must write back to the same
// bytes, and its content goes on to the player record's stream reader as a
// cloud copy would.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/files/paths.h"
#include "services/gameservices/local_game_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        engine::Paths::SetDataFolder("/tmp/velmora_fuzz_cloud_save_file");
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)services::LocalGameServicesSettings::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const auto file = services::ReadSavedGameFile(bytes);
    if (!file) return 0;
    const auto again = services::ReadSavedGameFile(file->ToBytes());
    if (!again || again->content != file->content || again->device != file->device ||
        again->description != file->description || again->saved_ticks != file->saved_ticks) {
        __builtin_trap();
    }
    (void)GameData::LoadBytes(file->content);
    return 0;
}
