#pragma once
// What every level-completed screen test starts from: the components
// registered, the frame clock and tweens fresh, a new player record that lets
// events through, and an app platform paying a level reward of 20.
#include <memory>

#include "../statistics/fake_platform.h"
#include "cardtable/records/game_data.h"
#include "engine/base/log.h"
#include "engine/core/frame_clock.h"
#include "engine/templates/template_library.h"
#include "engine/tween/tween_manager.h"
#include "progression/completed/level_completed_scene.h"

inline std::shared_ptr<FakePlatform> PrepareLevelCompletedTest() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    engine::FrameClock::Get().Reset();
    engine::TweenManager::Reset();
    if (!engine::ComponentRegistry::Global().Has("Canvas")) {
        engine::RegisterEngineComponents(engine::ComponentRegistry::Global());
    }
    LevelCompletedScene::RegisterComponents();
    GameData::ResetForTests();
    GameData::Get() = GameData();
    GameData::Get().firebase_player = true;
    auto platform = FakePlatform::Install();
    platform->remote["level_reward"] = "20";
    return platform;
}
