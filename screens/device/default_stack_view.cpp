/*
 * Presents a scene manager through the SceneStackView interface, where scenes are numbered from
 * the top. Each operation fetches the scene list afresh through the handle, so scenes opened or
 * closed between calls are taken into account. An index outside the current list is ignored.
 */
#include "screens/device/default_stack_view.h"

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene_changes.h"
#include "framework/scenes/base_scene.h"
#include "framework/scenes/my_scene_manager.h"

namespace {

using Halcyra::ScenesManager::BaseScene;
using Halcyra::ScenesManager::MySceneManager;

class ManagerStackView final : public SceneStackView {
public:
    explicit ManagerStackView(MySceneManager* stack) : stack_(stack) {}

    int SceneCount() const override { return static_cast<int>(Scenes().size()); }

    void UpdateVisable(int index_from_top, bool visible) override {
        if (BaseScene* scene = At(index_from_top)) scene->UpdateVisable(visible);
    }

    // Texts keep no cache across a hidden canvas; one scene change makes
    // the next frame lay them out and draw them again.
    void RefreshTexts(int index_from_top) override {
        if (At(index_from_top) != nullptr) engine::SceneChanges::Mark();
    }

private:
    // The list is returned by value and not kept, so no scene pointer is held from one call to the
    // next.
    std::vector<BaseScene*> Scenes() const {
        MySceneManager* stack = stack_.Get();
        return stack != nullptr ? stack->GetScenes() : std::vector<BaseScene*>{};
    }
    // GetScenes lists the bottom first.
    BaseScene* At(int index_from_top) const {
        const std::vector<BaseScene*> scenes = Scenes();
        const int count = static_cast<int>(scenes.size());
        // The range is checked against a fresh list because the stack may have changed since the
        // caller asked for SceneCount.
        if (index_from_top < 0 || index_from_top >= count) return nullptr;
        // With three scenes, index 0 reads scenes[2], the top one, and index 2 reads scenes[0],
        // the bottom one.
        return scenes[static_cast<std::size_t>(count - 1 - index_from_top)];
    }

    engine::Handle<MySceneManager> stack_;
};

}  // namespace

std::shared_ptr<SceneStackView> MakeSceneStackView(MySceneManager* stack) {
    return std::make_shared<ManagerStackView>(stack);
}

std::shared_ptr<SceneStackView> MakeDefaultStackView() {
    return MakeSceneStackView(MySceneManager::GetDefault());
}
