/*
 * Keeps one stack of scenes per order and moves scenes through opening, hiding, showing and
 * closing. scenes_ holds the open stack from bottom to top, while alls_ also keeps scenes whose
 * closing is still running: a closing scene leaves scenes_ at once and alls_ when its transition
 * ends. Layers follow from stack position and order, and dimming is refreshed whenever they change
 * or a closing ends. Scenes are held by handle, so one destroyed elsewhere simply drops out of the
 * lists GetScenes returns.
 */
#include "framework/scenes/my_scene_manager.h"

#include <algorithm>
#include <map>

#include "engine/app/app.h"
#include "engine/base/log.h"
#include "framework/input/escape_input_helper.h"
#include "framework/ui/background_helper.h"
#include "framework/ui/template_instancer.h"

namespace Halcyra::ScenesManager {

namespace {

std::map<int, engine::Handle<MySceneManager>>& Managers() {
    static std::map<int, engine::Handle<MySceneManager>> managers;
    return managers;
}

engine::Handle<engine::Object>& Root() {
    static engine::Handle<engine::Object> root;
    return root;
}

// Keeps the order and skips dead handles, so the last element is the topmost living scene. The raw
// pointers are for immediate use, not for keeping.
std::vector<BaseScene*> Live(const std::vector<engine::Handle<BaseScene>>& handles) {
    std::vector<BaseScene*> out;
    for (const auto& handle : handles) {
        if (BaseScene* scene = handle.Get()) out.push_back(scene);
    }
    return out;
}

void Drop(std::vector<engine::Handle<BaseScene>>& list, BaseScene* scene) {
    // Dead handles are swept out too, so a null `scene` removes just those.
    std::erase_if(
        list, [scene](const engine::Handle<BaseScene>& h) { return h.Get() == scene || !h.Get(); });
}

UI::BackgroundHelper::Census CensusOfAllStacks() {
    UI::BackgroundHelper::Census census;
    bool any = false;
    for (auto& [order, handle] : Managers()) {
        MySceneManager* manager = handle.Get();
        if (!manager) continue;
        census.scenes_in_hierarchy += static_cast<int>(manager->GetScenesInHierarchy().size());
        for (BaseScene* scene : manager->GetScenes()) {
            ++census.stacked_scenes;
            const int layer = scene->GetLayer();
            // The first layer is taken as it is, not compared with the starting value, because
            // layers can be negative: the bottom scene of order -1 sits at 300 - 2500 = -2200.
            census.highest_layer = any ? std::max(census.highest_layer, layer) : layer;
            any = true;
        }
    }
    return census;
}

void UpdateDimming(float grayColor) {
    UI::BackgroundHelper::Get()->UpdateLayer(grayColor);
}

}  // namespace

std::function<std::string()>& OrientationString() {
    static std::function<std::string()> provider = [] {
        engine::App* app = engine::App::Current();
        // With no running app the portrait size gives "vertical", and so does a square screen,
        // since the comparison is strict.
        const engine::Vec2 size = app ? app->ScreenSize() : engine::Vec2{1080, 1920};
        return std::string(size.x > size.y ? "horizontal" : "vertical");
    };
    return provider;
}

MySceneManager* MySceneManager::Get(int order, std::string_view name) {
    auto& managers = Managers();
    // The index creates an empty entry for a new order, which the census skips. An existing
    // manager is returned whatever `name` says; the name counts only on creation.
    if (MySceneManager* existing = managers[order].Get(); existing && !existing->IsDestroying()) {
        return existing;
    }
    engine::Object* root = Root().Get();
    if (!root || root->IsDestroying()) {
        root = engine::Object::Create("_Scene_Manager");
        root->SetPersistent(true);
        Root() = root->GetHandle();
    }
    UI::BackgroundHelper::SetCensus(&CensusOfAllStacks);
    engine::Object* object = engine::Object::Create(name, root);
    auto* manager = object->AddComponent<MySceneManager>();
    // Must be set before Start runs, which derives the back-key registration from it.
    manager->order_layer_ = order;
    managers[order] = manager->GetHandle<MySceneManager>();
    return manager;
}

void MySceneManager::DisposeAll() {
    engine::Object::Destroy(Root().Get());
    // Both the root and the managers are forgotten at once, so the next Get builds new ones.
    Root().Reset();
    Managers().clear();
}

void MySceneManager::Start() {
    // The number passed falls as the order rises: order 0 gives 10 and order 2 gives 8. The lambda
    // goes through a handle and reports the key as not taken once the manager is gone; `this` and
    // 0 are what OnDestroy passes to remove the entry.
    Helpers::EscapeInputHelper::Get()->Append({[self = GetHandle<MySceneManager>()] {
                                                   MySceneManager* m = self.Get();
                                                   return m && m->OnBackKey();
                                               },
                                               this, 0},
                                              10 - order_layer_, -1);
}

void MySceneManager::OnDestroy() {
    if (auto* escape = Helpers::EscapeInputHelper::Peek()) {
        escape->Remove(Helpers::PressBackEventHandler{{}, this, 0});
    }
}

bool MySceneManager::OnBackKey() {
    BaseScene* top = GetTopScene();
    // An empty stack reports the key as not taken.
    if (!top) return false;
    if (!top->GetGraphicRaycaster()) return true;  // in a transition or locked: swallowed
    if (top->OnEscClick) {
        auto action = top->OnEscClick;  // the action may close the scene
        action();
    }
    return true;
}

engine::Object* MySceneManager::InstantiateScene(std::string_view scene_name) {
    // The orientation is asked at each call, so a scene opened after a rotation gets the other
    // folder's template, such as "horizontal/" plus the name.
    const std::string path = OrientationString()() + "/" + std::string(scene_name);
    engine::Object* object = UI::TemplateInstancer::Instantiate(path, nullptr);
    if (!object) {
        engine::Log::Error("MySceneManager: cannot open scene \"" + path +
                           "\"; the stack is left as it was");
    }
    return object;
}

void MySceneManager::BeginNavigation(const SceneEffect& _closeEffect) {
    Clear(_closeEffect);
    UI::BackgroundHelper::Get()->ClearBackground();
}

void MySceneManager::HideTop(const SceneEffect& _hideEffect, const SceneEffect& _hideEffectInBase) {
    if (BaseScene* top = GetTopScene()) {
        top->PlayEffect(top->IsPopScene() ? _hideEffect : _hideEffectInBase, 0, BaseScene::_Hiding,
                        BaseScene::_Hided, false, nullptr);
    }
}

void MySceneManager::PushScene(BaseScene* scene, BaseScene* top, float duration, float grayColor,
                               const SceneEffect& _openEffect, const SceneEffect& _closeEffect) {
    scenes_.push_back(scene->GetHandle<BaseScene>());
    alls_.push_back(scene->GetHandle<BaseScene>());
    UpdateLayer(grayColor);
    // Lifts the new scene above its normal slot: as second scene of order 0 it goes from 600 to
    // 610 over a popup or to 650 over a base scene. The lift must follow UpdateLayer, which sets
    // absolute layers, and it lasts until the next such update. Here _closeEffect is only a
    // condition and is not played.
    if (_closeEffect && top) {
        UpdateLayer(grayColor);
        scene->UpdateLayer(scene->GetLayer() + (top->IsPopScene() ? 10 : 50));
    }
    scene->PlayEffect(_openEffect, duration, BaseScene::_Opening, BaseScene::_Opened, true,
                      nullptr);
}

void MySceneManager::Close(const SceneEffect& _closeEffect, const SceneEffect& _showEffect,
                           const SceneEffect& _showEffectInBase, float grayColor) {
    BaseScene* top = GetTopScene();
    if (!top) return;
    // One layer down, from 600 to 599 for instance, keeps the closing scene above the revealed one
    // at 300 but below a scene pushed into its old slot meanwhile.
    top->UpdateLayer(top->GetLayer() - 1);
    // Dropped before the effect starts, so GetTopScene below finds the revealed scene and the
    // later UpdateLayer leaves the closing one alone.
    Drop(scenes_, top);
    engine::Handle<MySceneManager> self = GetHandle<MySceneManager>();
    engine::Handle<BaseScene> closing = top->GetHandle<BaseScene>();
    top->PlayEffect(_closeEffect, 0, BaseScene::_Closing, BaseScene::_Closed, false,
                    [self, closing, grayColor] {
                        // The transition may end after the manager or the scene is gone, so both
                        // are reached through handles. Afterwards `scene` serves only as a value
                        // to compare in Drop.
                        BaseScene* scene = closing.Get();
                        if (scene) engine::Object::Destroy(scene->GetObject());
                        if (MySceneManager* m = self.Get()) Drop(m->alls_, scene);
                        UpdateDimming(grayColor);
                    });
    if (BaseScene* revealed = GetTopScene()) {
        engine::Object* object = revealed->GetObject();
        // Activated and put back to the origin and full scale before its show effect starts,
        // whatever state hiding left it in.
        object->SetActive(true);
        object->Rect().SetWorldPosition({0, 0});
        object->Rect().SetLocalScale({1, 1, 1});
        const bool pop = revealed->IsPopScene();
        revealed->PlayEffect(pop ? _showEffect : _showEffectInBase, pop ? 0.2f : 0.0f,
                             BaseScene::_Showing, BaseScene::_Showed, true, nullptr);
    }
    UpdateLayer(grayColor);
}

bool MySceneManager::Close(BaseScene* baseScene, const SceneEffect& _closeEffect,
                           const SceneEffect& _showEffect, const SceneEffect& _showEffectInBase) {
    if (!baseScene) return false;
    const auto on_stack = std::find_if(scenes_.begin(), scenes_.end(),
                                       [baseScene](const auto& h) { return h.Get() == baseScene; });
    // A scene already closing has left scenes_, so a second request returns false instead of
    // starting its closing again.
    if (on_stack == scenes_.end()) return false;
    if (baseScene == GetTopScene()) {
        Close(_closeEffect, _showEffect, _showEffectInBase, kGrayColor);
    } else {
        // A covered scene leaves without any other being shown, because the top stays the same.
        Drop(scenes_, baseScene);
        CloseAside(baseScene, _closeEffect);
    }
    return true;
}

// The caller must take the scene out of scenes_ first, since this clears only alls_. It reveals
// nothing and always dims with kGrayColor.
void MySceneManager::CloseAside(BaseScene* scene, const SceneEffect& _closeEffect) {
    engine::Handle<MySceneManager> self = GetHandle<MySceneManager>();
    engine::Handle<BaseScene> closing = scene->GetHandle<BaseScene>();
    scene->PlayEffect(_closeEffect, 0, BaseScene::_Closing, BaseScene::_Closed, false,
                      [self, closing] {
                          BaseScene* s = closing.Get();
                          if (s) engine::Object::Destroy(s->GetObject());
                          if (MySceneManager* m = self.Get()) Drop(m->alls_, s);
                          UpdateDimming(kGrayColor);
                      });
}

void MySceneManager::Hiding(BaseScene* baseScene, const SceneEffect& _closeEffect) {
    if (!baseScene) return;
    baseScene->PlayEffect(_closeEffect, 0, BaseScene::_Hiding, BaseScene::_Hided, false, nullptr);
}

void MySceneManager::Clear(const SceneEffect& _closeEffect) {
    // The list is copied and the stack emptied before any effect starts, so listeners see an empty
    // stack and a scene they push is not closed by this loop.
    const std::vector<BaseScene*> closing = GetScenes();
    scenes_.clear();
    for (BaseScene* scene : closing) CloseAside(scene, _closeEffect);
}

int MySceneManager::SceneCount() const {
    return static_cast<int>(GetScenes().size());
}

BaseScene* MySceneManager::GetTopScene() const {
    const std::vector<BaseScene*> scenes = GetScenes();
    return scenes.empty() ? nullptr : scenes.back();
}

BaseScene* MySceneManager::GetDownScene() const {
    const std::vector<BaseScene*> scenes = GetScenes();
    return scenes.empty() ? nullptr : scenes.front();
}

std::vector<BaseScene*> MySceneManager::GetScenes() const {
    return Live(scenes_);
}

std::vector<BaseScene*> MySceneManager::GetScenesInHierarchy() const {
    return Live(alls_);
}

void MySceneManager::UpdateLayer(float grayColor) {
    const std::vector<BaseScene*> scenes = GetScenes();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // Order 0 gives 300, 600 and so on, and order 1 starts at 2800. The ninth scene of order
        // 0, at 2700, is the last that stays below it.
        scenes[i]->UpdateLayer(300 * (static_cast<int>(i) + 1) + 2500 * order_layer_);
    }
    UpdateDimming(grayColor);
}

}  // namespace Halcyra::ScenesManager
