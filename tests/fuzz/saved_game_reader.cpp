// Saved-game text from outside: the check, the reader, the writer and the
// replay must never crash, and whatever the check accepts must write out a
// saved game that is accepted again and reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardtable/records/solitaire_start.h"
#include "engine/base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto game = SolitaireStart::FromSavedGame(text)) {
        if (game->normal_pokers.size() != 10 || game->suit_number < 1 || game->suit_number > 4) {
            __builtin_trap();
        }
        const std::string out = game->ToJsonString();
        const auto again = SolitaireStart::FromSavedGame(out);
        if (!again || again->ToJsonString() != out) {
            __builtin_trap();
        }
        if (game->HasReplayStart()) {
            (void)game->ReplayStart().ToJsonString();
        }
    }
    (void)SolitaireStart(text).ToJsonString();
    return 0;
}
