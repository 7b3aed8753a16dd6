#pragma once
// ResurrectionScene: the small popup that offers a magic. It opens as
// "get_magic_scene.prefab" from the magic button when the player owns none,
// and as "resurrection_scene.prefab" after a game that ended without a win.
//
// The answer is true when a magic was granted (a stored one spent on
// "button_use", or a rewarded video watched to the end) and false when the
// player closed the popup; the popup closes itself before it answers. An
// unfinished video leaves it open and grants nothing. A control the template
// lacks is not wired.
#include <functional>

#include "framework/scenes/base_scene.h"

class SolitaireBoard;

class ResurrectionScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr const char* kCloseButton = "main_canvas/root/title_background/close_button";
    static constexpr const char* kUseButton = "main_canvas/root/button_use";
    static constexpr const char* kVideoButton = "main_canvas/root/button_video";
    static constexpr const char* kCancelButton = "main_canvas/root/button_cancel";
    static constexpr const char* kMagicIcon = "main_canvas/root/magic_icon";
    static constexpr const char* kResurrectionTemplate = "resurrection_scene.prefab";

    void StartResurrection(SolitaireBoard* solitaire_board, std::function<void(bool)> call_back);

private:
    void Answer(bool granted);
    void OnClose();
    void OnUse();
    void OnVideo();

    engine::Handle<SolitaireBoard> board_;
    std::function<void(bool)> call_back_;
    bool answered_ = false;
};
