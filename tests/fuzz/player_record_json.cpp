// The player record's stored JSON (after Base64): the reader must never crash
// or allocate without bound on any text, and a record it reads must write a
// text that reads back to the same record (one pass settles what the writer
// replaces, such as bad UTF-8).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/files/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        engine::Paths::SetDataFolder("/tmp/velmora_fuzz_player_record_json");
        GameData::SetClock([] { return std::int64_t{638'700'000'000'000'000}; });
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GameData first = GameData::LoadString(text);
    const std::string written = first.ToJsonString();
    const GameData second = GameData::LoadString(written);
    const GameData third = GameData::LoadString(second.ToJsonString());
    if (!(second == third) || third.ToJsonString() != second.ToJsonString()) {
        __builtin_trap();
    }
    return 0;
}
