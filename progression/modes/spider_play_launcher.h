#pragma once
// SpiderPlayLauncher: how a game mode reaches the play screen and the
// resurrection offer. The modes only ever talk to the screen through these
// two calls, so the launch, replay and post-game chains run the same against
// the play screen (play_scene_launcher.h) and the tests' stand-ins.
//
// StartPlay replaces the default stack's scenes with a new play screen for
// the record and hands it the four callbacks, each of which may be null:
//   ready   the board has dealt or restored the game
//   start   the board raised its level-start event (the game's first
//           clock-starting action; once per game, a replay of a started
//           game keeps it raised)
//   replay  the player asked to play the same deal again
//   game    the board raised its result
// It answers the new screen, or null (logged) when it could not be opened.
//
// StartResurrection pops the offer of a magic over the play screen; the
// answer is true when a magic was granted. False when it could not be opened.
//
// Main thread only.
#include <functional>

#include "cardtable/records/solitaire_result.h"
#include "cardtable/records/solitaire_start.h"
#include "framework/scenes/base_scene.h"

class SolitaireBoard;

class SpiderPlayLauncher {
public:
    using Call = std::function<void()>;
    using GameCall = std::function<void(SolitaireBoard* board, const SolitaireResult& result)>;
    using Answer = std::function<void(bool granted)>;

    static constexpr const char* kPlayScene = "play_scene.prefab";
    static constexpr const char* kResurrectionScene = "resurrection_scene.prefab";

    virtual ~SpiderPlayLauncher() = default;
    virtual Halcyra::ScenesManager::BaseScene* StartPlay(SolitaireStart solitaire_start,
                                                         Call ready_call, Call start_call,
                                                         Call replay_call, GameCall game_call) = 0;
    virtual bool StartResurrection(SolitaireBoard* board, Answer answer) = 0;
};
