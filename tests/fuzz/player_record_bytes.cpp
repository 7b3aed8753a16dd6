// Cloud bytes of the player record: the object-stream reader and the record
// mapping must never crash or allocate without bound, and a record they accept
// must write a stream that reads back to the same record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/files/paths.h"
#include "engine/nrbf/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        // GameData::Get() opens the preference store; keep it out of the user's folder.
        engine::Paths::SetDataFolder("/tmp/velmora_fuzz_player_record");
        return true;
    }();
    (void)quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto graph = engine::nrbf::Read(bytes)) {
        // The general writer takes any graph the reader made (or refuses it).
        (void)engine::nrbf::Write(*graph);
    }
    if (const auto record = GameData::LoadBytes(bytes)) {
        // GetBytes writes the process-wide record, so stream the copy through
        // the graph API the same way: install it, write, read back.
        GameData& shared = GameData::Get();
        shared = *record;
        const auto again = GameData::LoadBytes(shared.GetBytes());
        if (!again || !(*again == *record)) {
            __builtin_trap();
        }
    }
    return 0;
}
