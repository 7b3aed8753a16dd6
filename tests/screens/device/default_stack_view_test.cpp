// A full page over the play screen hides the real default stack's scenes
// below it and shows them again when it closes.
#include "screens/device/default_stack_view.h"

#include <gmock/gmock.h>

#include <vector>

#include "../../framework/scenes/scene_test_support.h"
#include "engine/core/object.h"
#include "engine/core/scene_changes.h"
#include "engine/ui/canvas.h"
#include "screens/device/system_info_helper.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;
using ::testing::ElementsAre;

class DefaultStackTest : public SceneTest {
protected:
    // The helper holds the stack view in static state, so it is cleared before the base class
    // takes the scenes down.
    void TearDown() override {
        SystemInfoHelper::ResetForTests();
        SceneTest::TearDown();
    }
    // Bottom first, as the stack lists them.
    std::vector<bool> Drawn(MySceneManager* stack) {
        std::vector<bool> drawn;
        for (BaseScene* scene : stack->GetScenes()) {
            // A scene counts as drawn as soon as one canvas beneath it is enabled, so a hidden
            // scene must have every canvas off.
            bool any = false;
            for (engine::Canvas* canvas :
                 scene->GetObject()->GetComponentsInChildren<engine::Canvas>(true)) {
                any = any || canvas->Enabled();
            }
            drawn.push_back(any);
        }
        return drawn;
    }
};

TEST_F(DefaultStackTest, OnlyTheTopPageIsDrawnUntilItIsReverted) {
    MySceneManager* stack = MySceneManager::GetDefault();
    stack->Navigation<BaseScene>("page", nullptr, nullptr);
    stack->Popup<BaseScene>("page", nullptr, nullptr, nullptr, 0.8f);
    stack->Popup<BaseScene>("page", nullptr, nullptr, nullptr, 0.8f);
    Run(0.5f);
    SystemInfoHelper::SetDefaultStack(MakeDefaultStackView());

    // The argument counts scenes from the top, while Drawn lists them from the bottom, so keeping
    // one scene shows as the last element.
    SystemInfoHelper::UpdateBackground(1);
    EXPECT_THAT(Drawn(stack), ElementsAre(false, false, true));

    // Showing the scenes again must also register as a scene change, hence the count taken before
    // and compared after.
    const auto before = engine::SceneChanges::Count();
    SystemInfoHelper::RevertBackground();
    EXPECT_THAT(Drawn(stack), ElementsAre(true, true, true));
    EXPECT_GT(engine::SceneChanges::Count(), before);
}

// The view outlives the stack it was made for. It must then report no scenes and ignore calls for
// index 0.
TEST_F(DefaultStackTest, AViewOfAStackThatIsGoneDoesNothing) {
    auto view = MakeDefaultStackView();
    MySceneManager::DisposeAll();
    app_->RunFrame(0.01f);
    EXPECT_EQ(view->SceneCount(), 0);
    view->UpdateVisable(0, false);
    view->RefreshTexts(0);
}

}  // namespace
