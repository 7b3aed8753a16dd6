/*
 * Runs a popup that settles a single yes-or-no question for its opener. StartResurrection keeps
 * the board handle and the callback, then offers either spending a stored magic or watching a
 * video, depending on the count at that moment. Closing, using and a finished video all end in
 * Answer, where answered_ lets the first one through and drops the rest.
 */
#include "screens/play/resurrection_scene.h"

#include "cardtable/controller/solitaire_board.h"
#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/ui/widgets.h"
#include "framework/scenes/my_scene_manager.h"
#include "framework/scenes/scene_effect.h"
#include "screens/play/play_scene.h"

using Halcyra::ScenesManager::MySceneManager;
using Halcyra::ScenesManager::SceneEffects;

void ResurrectionScene::StartResurrection(SolitaireBoard* solitaire_board,
                                          std::function<void(bool)> call_back) {
    board_ = solitaire_board ? solitaire_board->GetHandle<SolitaireBoard>()
                             : engine::Handle<SolitaireBoard>();
    call_back_ = std::move(call_back);
    answered_ = false;
    // Read once per start: with 2 stored the use button shows and the video button hides, with 0
    // the reverse, and a later change of the count does not swap them.
    const bool owned = GameData::Get().booster_magic > 0;
    engine::Handle<ResurrectionScene> self = GetHandle<ResurrectionScene>();
    auto wire = [this, &self](const char* path, bool active, void (ResurrectionScene::*action)()) {
        engine::Object* object = GetObject()->Find(path);
        auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
        if (!button) return;
        object->SetActive(active);
        // Clearing first keeps a repeated start from running the action twice per tap.
        button->on_click.RemoveAllListeners();
        button->on_click.AddListener([self, action] {
            if (ResurrectionScene* scene = self.Get()) (scene->*action)();
        });
    };
    wire(kCloseButton, true, &ResurrectionScene::OnClose);
    wire(kCancelButton, true, &ResurrectionScene::OnClose);
    wire(kUseButton, owned, &ResurrectionScene::OnUse);
    wire(kVideoButton, !owned, &ResurrectionScene::OnVideo);
}

void ResurrectionScene::Answer(bool granted) {
    // One answer per popup: a second tap during the closing effect must not
    // grant or refuse twice.
    if (answered_) return;
    answered_ = true;
    MySceneManager::GetDefault()->Close(this, SceneEffects::ScaleFadeOutEffect, nullptr, nullptr);
    if (call_back_) call_back_(granted);
}

void ResurrectionScene::OnClose() {
    Answer(false);
}

void ResurrectionScene::OnUse() {
    // Checked here as well as in Answer, because the decrement below comes first: a second tap
    // during the closing effect would otherwise spend another magic.
    if (answered_) return;
    GameData& data = GameData::Get();
    if (data.booster_magic > 0) --data.booster_magic;
    if (SolitaireBoard* board = board_.Get()) {
        // The cast gives null when the board's host is some other screen, and then no label is
        // refreshed.
        if (auto* scene = dynamic_cast<PlayScene*>(board->PlayScene())) scene->UpdateBoosterMagic();
    }
    Answer(true);
}

void ResurrectionScene::OnVideo() {
    if (answered_) return;
    const auto& video = PlayScene::seams().show_reward_video;
    if (!video) {
        engine::Log::Warning("ResurrectionScene: no rewarded video in this build; nothing granted");
        return;
    }
    engine::Handle<ResurrectionScene> self = GetHandle<ResurrectionScene>();
    // The video answers later, when the popup may be gone, so it is reached through a handle.
    video([self](bool earned) {
        ResurrectionScene* scene = self.Get();
        if (scene && earned) scene->Answer(true);
    });
}
