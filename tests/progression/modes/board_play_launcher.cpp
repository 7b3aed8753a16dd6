/*
 * Builds the object tree of a play screen in code, hooks the launch's callbacks to the board's
 * events, shows the scene and only then starts the board's routine. A handle to the newest board
 * and its replay callback are kept, so a test can reach the board and restart it. The stuck-game
 * offer is a popup on the same default scene stack and reports the player's choice through a
 * callback.
 */
#include "board_play_launcher.h"

#include <string>
#include <utility>

#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/auto_hint_system.h"
#include "cardtable/playaids/goal_system.h"
#include "cardtable/playaids/hint_system.h"
#include "cardtable/playaids/resurrection_system.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "framework/assets/sprite_helper.h"
#include "framework/dialogs/message_scene.h"
#include "framework/localization/localization_helper.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "framework/ui/ui_canvas.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;

}  // namespace

// Any callback may be empty, and then no listener is added for it. The replay callback is not tied
// to a board event here; it is only stored.
BaseScene* BoardPlayLauncher::StartPlay(SolitaireStart solitaire_start, Call ready_call,
                                        Call start_call, Call replay_call, GameCall game_call) {
    engine::Object* scene_object = engine::Object::Create("play_scene");
    scene_object->Rect().StretchToParent();
    engine::Object* canvas = engine::Object::Create("main_canvas", scene_object);
    canvas->Rect().StretchToParent();
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    canvas->AddComponent<Halcyra::UI::UIs::UICanvas>();
    engine::Object* root = engine::Object::Create("root", canvas);
    root->Rect().StretchToParent();
    engine::Object* table = engine::Object::Create("play_background", root);
    table->Rect().StretchToParent();
    auto* felt = table->AddComponent<engine::Image>();
    felt->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite("play_backgrounds/1.png"));
    // The table covers the whole screen, so it must not catch the taps meant for the cards.
    felt->raycast_target = false;
    // Without the sprite the table gets a plain green, so the screen still works when the
    // background bundle is not loaded.
    if (!felt->sprite) felt->SetColor(engine::Color::FromBytes(21, 96, 52));

    engine::Object* board_object = engine::Object::Create("board", root);
    board_object->Rect().StretchToParent();
    // The scale is 1080 / 1687.5 = 0.64, which puts columns 168.75 units apart at 108 units on
    // screen.
    board_object->Rect().SetLocalScale({kBoardScale, kBoardScale, 1});
    // The board finds its services on its own object when it starts.
    board_object->AddComponent<HintSystem>();
    board_object->AddComponent<AutoHintSystem>();
    board_object->AddComponent<GoalSystem>();
    board_object->AddComponent<ResurrectionSystem>();
    auto* board = board_object->AddComponent<SolitaireBoard>();
    if (ready_call) board->level_ready_event.AddListener([ready_call](bool) { ready_call(); });
    if (start_call) board->level_start_event.AddListener(start_call);
    const engine::Handle<SolitaireBoard> handle = board->GetHandle<SolitaireBoard>();
    if (game_call) {
        // The listener holds a handle and not the raw pointer, so game_call gets whatever the
        // handle resolves to when the result arrives.
        board->level_result_event.AddListener([handle, game_call](const SolitaireResult& result) {
            game_call(handle.Get(), result);
        });
    }
    auto* scene = MySceneManager::GetDefault()->Navigation<BaseScene>(
        scene_object, nullptr, nullptr, MySceneManager::kGrayColor);
    board_ = handle;
    replay_call_ = std::move(replay_call);
    // This comes last: StartBoard needs the scene that Navigation returned, and the listeners have
    // to be in place before the routine can raise an event.
    board->StartRoutine(board->StartBoard(scene, std::move(solitaire_start)));
    return scene;
}

// False means that no offer was opened, because there is no board or the popup could not be made,
// and answer is then never called.
bool BoardPlayLauncher::StartResurrection(SolitaireBoard* board, Answer answer) {
    if (!board) return false;
    auto* box = MySceneManager::GetDefault()->Popup<MessageScene>(
        kResurrectionBox, &SceneEffects::ScaleFadeInEffect, nullptr, nullptr,
        MySceneManager::kGrayColor);
    if (!box) return false;
    auto texts = Halcyra::Localization::LocalizationHelper::Get("normal_regions");
    box->StartMessage(
        texts->GetString("resurrection_title", "No moves left"),
        texts->GetString("resurrection_message", "Use a magic to collect one whole suit?"),
        texts->GetString("button_ok", "OK"), texts->GetString("button_cancel", "Cancel"),
        [answer](bool granted) {
            MySceneManager::GetDefault()->Close(&SceneEffects::ScaleFadeOutEffect, nullptr, nullptr,
                                                MySceneManager::kGrayColor);
            if (answer) answer(granted);
        });
    return true;
}

SolitaireBoard* BoardPlayLauncher::Board() const {
    return board_.Get();
}

void BoardPlayLauncher::Replay() {
    if (board_.Get() && replay_call_) {
        // StartPlay assigns replay_call_, which would destroy the function while it is still
        // running; the local copy keeps it alive until it returns.
        Call replay = replay_call_;  // the replay replaces this screen and the call
        replay();
    }
}
