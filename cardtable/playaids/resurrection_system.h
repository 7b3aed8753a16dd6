#pragma once
// ResurrectionSystem: the board's magic and its automatic finish.
//
// The magic takes one whole suit, Ace to King, from wherever its cards lie
// (face-down and stock cards included) onto the first free foundation, one
// card every 0.05 s, each counted as a move. Undo cannot take back cards that
// were fetched from under others, so the magic empties the history and
// records nothing while it runs. A second request while one runs is ignored.
//
// The automatic finish plays, every 0.25 s, the next automatic move
// (FindAutoMove over the board as it stands, so runs already claimed by a
// collection in flight are not looked at again) through the piles' step
// operations and asks for the target's collection, until every card of the
// game lies on a foundation. The searches are the pure ones in assist; this
// component only carries their moves out on the cards.
//
// The board's own finish never stops on a won-out position. A position the
// moves cannot finish (the panel only offers the finish on a won-out one)
// would retry forever, so the finish gives up after kGiveUpSeconds without a
// move or a collection in flight, logged.

#include <string>

#include "cardtable/controller/board_services.h"

class DefaultStack;
class NormalPoker;

class ResurrectionSystem : public MagicService {
public:
    static constexpr float kEffectSeconds = 1.0f;     // the effect's spin and rise
    static constexpr float kCardSeconds = 0.05f;      // between two magic cards
    static constexpr float kAutoMoveSeconds = 0.25f;  // before each automatic move
    static constexpr float kCollectDelay = 0.25f;     // the finish's collections wait this
    static constexpr float kGiveUpSeconds = 10.0f;
    // The magic's effect, drawn over the board while the suit is fetched.
    static constexpr const char* kEffectTemplate = "super_magic_ui.prefab";

    bool resurrection_running = false;
    bool level_completed_running = false;
    // Cards the last magic moved; moves the last automatic finish played.
    int magic_cards = 0;
    int finish_moves = 0;
    // The last automatic finish put every card on a foundation.
    bool finish_won = false;

    void StopRunning() override;
    void Resurrection(SolitaireBoard& board) override;
    engine::Routine LevelCompleted(SolitaireBoard& board) override;

private:
    engine::Routine ResurrectionRunning(SolitaireBoard& board);
    bool StartPlayRunning(SolitaireBoard& board);
    void EndMagic(SolitaireBoard& board);
    void ShowEffect(SolitaireBoard& board);
    std::string lock_key_;
};
