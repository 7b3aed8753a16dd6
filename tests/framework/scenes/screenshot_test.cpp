// Two stacked screens with the dimming between them, rendered headless so a
// person can look at the result (written into the build folder).
#include <filesystem>

#include "framework/ui/background_helper.h"
#include "scene_test_support.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

TEST_F(SceneTest, RendersADimmedPlayScreenUnderADialog) {
    MySceneManager* stack = MySceneManager::GetDefault();
    stack->Navigation<BaseScene>("page", nullptr, nullptr);
    stack->Popup<BaseScene>("scene", nullptr, nullptr, nullptr, 0.8f);
    Run(0.6f, 0.05f);
    ASSERT_FLOAT_EQ(Halcyra::UI::BackgroundHelper::Get()->Background()->color.a, 0.8f);
    const std::string path = std::string(VELMORA_BINARY_DIR) + "/scenes_dimming.png";
    ASSERT_TRUE(app_->SaveFrame(path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace
