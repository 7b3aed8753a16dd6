#pragma once
// BoardPlayLauncher: a bare play screen for the mode tests. Each StartPlay
// builds a new scene "play_scene" on the default stack, replacing what it
// held: a main canvas with the board and its services, scaled to the design
// width, over the default table felt. The board's four events go to the
// launch's callbacks; the replay callback waits for Replay().
//
// The resurrection offer is the confirm-and-cancel message box
// "message_cancel_scene.prefab"; it closes itself (scale-fade-out) before it
// answers, as the full offer does.
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "progression/modes/spider_play_launcher.h"

class BoardPlayLauncher : public SpiderPlayLauncher {
public:
    static constexpr const char* kResurrectionBox = "message_cancel_scene.prefab";
    // Ten columns 168.75 units apart span 1687.5 board units.
    static constexpr float kBoardScale = 1080.0f / 1687.5f;

    Halcyra::ScenesManager::BaseScene* StartPlay(SolitaireStart solitaire_start, Call ready_call,
                                                 Call start_call, Call replay_call,
                                                 GameCall game_call) override;
    bool StartResurrection(SolitaireBoard* board, Answer answer) override;

    // The board of the newest screen (null once it is gone).
    SolitaireBoard* Board() const;
    // Runs the newest screen's replay callback.
    void Replay();

private:
    engine::Handle<SolitaireBoard> board_;
    Call replay_call_;
};
