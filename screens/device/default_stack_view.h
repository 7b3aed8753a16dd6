#pragma once
// The default scene stack as SystemInfoHelper sees it. Start-up hands this to
// SystemInfoHelper::SetDefaultStack so a full page can hide the scenes below
// it (a covered play screen then costs nothing to draw).
//
// The manager is held by handle: once it is gone the view reports no scenes.

#include <memory>

#include "screens/device/system_info_helper.h"

namespace Halcyra::ScenesManager {
class MySceneManager;
}

std::shared_ptr<SceneStackView> MakeSceneStackView(Halcyra::ScenesManager::MySceneManager* stack);
// MySceneManager::GetDefault(), created if need be.
std::shared_ptr<SceneStackView> MakeDefaultStackView();
