// The undo history as the board loads it from a saved game: on a dealt board,
// any JSON must either build a history or be discarded with the game going on,
// never crash; a history that was built must write out and read back to the
// same saved form.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/saved_game_check.h"
#include "cardtable/rules/deal.h"
#include "cardtable/undo/step_buffer_system.h"
#include "engine/app/app.h"
#include "engine/base/log.h"
#include "engine/core/object.h"

namespace {

SolitaireBoard& Board() {
    static engine::App app(engine::AppOptions::Headless());
    static SolitaireBoard* board = [] {
        engine::Log::SetConsoleLevel(engine::LogLevel::Error);
        app.Init();
        auto* b = engine::Object::Create("board")->AddComponent<SolitaireBoard>();
        cardtable::rules::DealRandom random(11);
        const auto deck = cardtable::rules::ShuffledDeck(random);
        SolitaireStart record;
        record.LoadNormalLevel(2, std::vector<int>(deck.begin(), deck.end()));
        b->StartRoutine(b->StartBoard(nullptr, record));
        // The deal animation, one card a frame at most.
        for (int i = 0; i < 200 && !b->Available(); ++i) app.RunFrame(0.05f);
        return b;
    }();
    return *board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SolitaireBoard& board = Board();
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
