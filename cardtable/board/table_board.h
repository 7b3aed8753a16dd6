#pragma once
// TableBoard: a board that binds the piles and services to one game record.
//
// It builds the table (ten columns, eight foundations, the stock with its
// pile markers, the four services) under its own object when the screen
// template does not provide them, starts them from a SolitaireStart, and
// writes the piles, the undo history, the clock, the score and the move
// count back into the record. The board controller builds on it for the
// start animation, the win and the failure; on its own it is the board the
// tests, the benchmark and the headless screenshot play on.
//
// It also runs a plain run collection (no flourish): the finished run is
// claimed on the first free foundation, recorded for undo without a marker
// of its own, flown in card by card (+10 each) and the uncovered card turned.

#include <memory>

#include "cardtable/board/board_context.h"
#include "cardtable/records/solitaire_start.h"
#include "cardtable/rules/board.h"
#include "engine/routine/behaviour.h"

class TableBoard : public engine::Behaviour, public BoardContext {
public:
    TableBoard();
    ~TableBoard() override;

    // Starts the game; a record the board never saved gets its column tops
    // turned face-up at once (the controller's deal animation does that
    // instead). Returns false (logged) for a record without ten columns.
    bool StartTable(const SolitaireStart& record);

    bool Available() const override { return solitaire_playing && solitaire_start_playing; }
    engine::Object* BoardObject() const override;
    void SaveBoard() override;
    void SaveBoardWithPlayTime() override;
    void StartCollect(NormalStack* stack) override;
    bool CollectionRunning() const override { return collections_in_flight_ > 0; }

    // The piles, score and clock as the rules and the record see them.
    cardtable::rules::Board Snapshot() const;
    // The full save: piles, history, time, moves, score.
    void SaveInto(SolitaireStart& record) const;
    // The per-second save: the time, and the score and move count with it,
    // so quitting right after an undo or a collection restores neither a
    // stale score nor an extra move.
    void SavePlayTimeInto(SolitaireStart& record) const;

    const SolitaireStart& Record() const { return record_; }
    // Saves done (the cloud-upload seam counts these).
    int save_count = 0;
    bool solitaire_playing = false;
    bool solitaire_start_playing = false;

private:
    void BuildTable();
    engine::Routine CollectRunning(NormalStack* stack, CollectStack* foundation,
                                   std::vector<NormalPoker*> run);
    SolitaireStart record_;
    std::unique_ptr<StepBufferSystem> history_;
    int collections_in_flight_ = 0;
};
