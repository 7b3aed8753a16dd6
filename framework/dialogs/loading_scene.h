#pragma once
// LoadingScene: the loading screen on the front stack during start-up and
// the short restart: the game icon slides in and a bar creeps towards most
// of its length while the boot works, then StartLoading fills it and hands
// over to the game.
//
// Template, by path from the scene root:
//   main_canvas/root/game_icon                       slides in from y 1920
//   main_canvas/root/loading/progress                the bar, 39 high, 890 wide when full
//   main_canvas/root/loading/loading_contain_ad      the start ad's notice (the boot hides it)
//
// Timeline (game time): StartBundle moves the icon to its template y in
// 0.5 s and grows the bar to kWaitingWidth over 10 s (sequence id
// string_loading_bundle, bound to the scene). StartLoading stops that, grows
// the bar from wherever it is to kFullWidth in 0.5 s and then runs its
// action exactly once. The action is what takes start-up off this screen,
// so it runs even when the fill cannot be shown: without a bar it runs at
// once (logged), and a bar or scene destroyed mid-fill still lets it run
// when the 0.5 s are over.
#include <functional>

#include "engine/core/object.h"
#include "framework/scenes/base_scene.h"

class LoadingScene : public Halcyra::ScenesManager::BaseScene {
public:
    static constexpr const char* string_loading_bundle = "string_loading_bundle";
    static constexpr const char* kGameIcon = "main_canvas/root/game_icon";
    static constexpr const char* kProgress = "main_canvas/root/loading/progress";
    static constexpr const char* kAdPanel = "main_canvas/root/loading/loading_contain_ad";
    static constexpr float kBarHeight = 39;
    static constexpr float kWaitingWidth = 712;
    static constexpr float kFullWidth = 890;
    static constexpr float kWaitingSeconds = 10;
    static constexpr float kFillSeconds = 0.5f;
    static constexpr float kIconSeconds = 0.5f;
    static constexpr float kIconStartY = 1920;

    void StartBundle();
    void StartLoading(std::function<void()> action);

    // Null when the template has none.
    engine::Object* Progress() const;
    engine::Object* AdPanel() const;
};
