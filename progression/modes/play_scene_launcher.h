#pragma once
// PlaySceneLauncher: the game modes' launches on the play screen. StartPlay
// replaces the default stack's scenes with "play_scene.prefab" and hands the
// screen the record and the four callbacks; the resurrection offer is
// "resurrection_scene.prefab", popped up with the scale-fade-in effect and
// dimming 0.8. When the offer cannot open, the board gets its unfinished
// game back at once, so a stuck game is never left without input.
//
// Main thread only.
#include "progression/modes/spider_play_launcher.h"

class PlaySceneLauncher : public SpiderPlayLauncher {
public:
    Halcyra::ScenesManager::BaseScene* StartPlay(SolitaireStart solitaire_start, Call ready_call,
                                                 Call start_call, Call replay_call,
                                                 GameCall game_call) override;
    bool StartResurrection(SolitaireBoard* board, Answer answer) override;
};
