/*
 * Opens the play screen and the resurrection offer through the default scene stack. In both
 * launches the scene is opened first and gets its data and callbacks only afterwards, through its
 * own start call. A null from the stack ends the launch before that, and the callbacks are then
 * dropped without being called.
 */
#include "progression/modes/play_scene_launcher.h"

#include <utility>

#include "cardtable/controller/solitaire_board.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "screens/play/play_scene.h"
#include "screens/play/resurrection_scene.h"

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;

BaseScene* PlaySceneLauncher::StartPlay(SolitaireStart solitaire_start, Call ready_call,
                                        Call start_call, Call replay_call, GameCall game_call) {
    auto* scene =
        MySceneManager::GetDefault()->Navigation<PlayScene>(PlayScene::kTemplate, nullptr, nullptr);
    if (!scene) return nullptr;  // logged by the stack
    scene->StartPlay(std::move(solitaire_start), std::move(ready_call), std::move(start_call),
                     std::move(replay_call), std::move(game_call));
    return scene;
}

bool PlaySceneLauncher::StartResurrection(SolitaireBoard* board, Answer answer) {
    if (!board) return false;
    auto* popup = MySceneManager::GetDefault()->Popup<ResurrectionScene>(
        ResurrectionScene::kResurrectionTemplate, SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (!popup) {
        // The answer is not called on this path: false is the caller's only sign, and the hold has
        // already been released when it arrives.
        board->ReleaseResultHold();
        return false;
    }
    popup->StartResurrection(board, std::move(answer));
    return true;
}
