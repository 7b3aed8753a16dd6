// The undo history as the board loads it from a saved game: on a dealt board,
// any JSON must either build a history or be discarded with the game going on,
// never crash; a history that was built must write out and read back to the
// same saved form.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cardtable/board/table_board.h"
#include "cardtable/records/saved_game_check.h"
#include "cardtable/rules/deal.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/object.h"

namespace {

TableBoard& Board() {
    static engine::App app(engine::AppOptions::Headless());
    static TableBoard* board = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        app.Init();
        auto* b = engine::Object::Create("board")->AddComponent<TableBoard>();
        cardtable::rules::DealRandom random(11);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(2, std::vector<int>(deck.begin(), deck.end()));
        b->StartTable(record);
        return b;
    }();
    return *board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TableBoard& board = Board();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto json = StepBufferSystem::Json::parse(text, nullptr, false);
    if (json.is_discarded()) return 0;
    const StepBufferSystem history(board, json);
    if (history.Size() > 0 && !history.LastReadError().empty()) __builtin_trap();
    const auto written = history.ToBufferString(board);
    const StepBufferSystem again(board, written);
    if (!again.LastReadError().empty() || again.Size() != history.Size() ||
        again.ToBufferString(board) != written) {
        __builtin_trap();
    }
    return 0;
}
