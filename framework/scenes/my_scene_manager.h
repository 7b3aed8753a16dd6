#pragma once
// MySceneManager: one of the three scene stacks, "back" (order 0, unused),
// "default" (1: the play screen and nearly every popup) and "front" (2:
// loading, waiting, message and cloud-conflict scenes).
//
// Layers: scene i (0 at the bottom) of stack o draws its main canvas at
// 300 x (i + 1) + 2500 x o and its background canvas 30 lower; a closing
// scene drops by 1 so the one revealed below never fights it. The dimming
// (BackgroundHelper) sits 40 below the highest stacked scene of all stacks.
//
// Back key: each stack registers one handler (order 10 - its order). An
// empty stack passes; a top scene with pointer input locked (in a transition)
// swallows the key; else the top scene's OnEscClick runs.
//
// Templates are opened as "<orientation>/<name>"; the orientation folder
// comes from OrientationString (settable: the screen-adaptation layer plugs
// in its own; the default answers from the window's shape).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "framework/core/delay_behaviour.h"
#include "framework/scenes/base_scene.h"
#include "framework/scenes/scene_effect.h"

namespace Halcyra::ScenesManager {

// "vertical" (portrait) or "horizontal" (landscape).
std::function<std::string()>& OrientationString();

class MySceneManager : public Helpers::DelayBehaviour {
public:
    static constexpr float kGrayColor = 0.8f;

    // Created on first request under the root object "_Scene_Manager".
    static MySceneManager* Get(int order, std::string_view name);
    static MySceneManager* GetBack() { return Get(0, "back"); }
    static MySceneManager* GetDefault() { return Get(1, "default"); }
    static MySceneManager* GetFront() { return Get(2, "front"); }

    int orderLayer() const { return order_layer_; }

    // Closes every scene of the stack and opens the template's scene. Null
    // (logged, stack untouched) when the template is missing.
    template <class T>
    T* Navigation(std::string_view scene_name, const SceneEffect& _openEffect,
                  const SceneEffect& _closeEffect) {
        engine::Object* object = InstantiateScene(scene_name);
        return object ? Navigation<T>(object, _openEffect, _closeEffect, kGrayColor) : nullptr;
    }
    template <class T>
    T* Navigation(engine::Object* sceneObject, const SceneEffect& _openEffect,
                  const SceneEffect& _closeEffect, float grayColor) {
        if (!sceneObject) return nullptr;
        BeginNavigation(_closeEffect);
        return ShowNewScene<T>(sceneObject, 0, grayColor, _openEffect, _closeEffect);
    }

    // Opens the template's scene over the top one, which is hidden with
    // _hideEffect when it is a popup, _hideEffectInBase when not.
    template <class T>
    T* Popup(std::string_view scene_name, const SceneEffect& _openEffect,
             const SceneEffect& _hideEffect, const SceneEffect& _hideEffectInBase,
             float grayColor) {
        engine::Object* object = InstantiateScene(scene_name);
        return object ? Popup<T>(object, _openEffect, _hideEffect, _hideEffectInBase, grayColor)
                      : nullptr;
    }
    template <class T>
    T* Popup(engine::Object* sceneObject, const SceneEffect& _openEffect,
             const SceneEffect& _hideEffect, const SceneEffect& _hideEffectInBase,
             float grayColor) {
        if (!sceneObject) return nullptr;
        HideTop(_hideEffect, _hideEffectInBase);
        T* scene = ShowNewScene<T>(sceneObject, 0, grayColor, _openEffect, _hideEffect);
        scene->SetIsPopScene(true);
        return scene;
    }

    template <class T>
    T* ShowNewScene(engine::Object* asset, float duration, float grayColor,
                    const SceneEffect& _openEffect, const SceneEffect& _closeEffect) {
        BaseScene* top = GetTopScene();
        asset->SetParent(GetObject(), true);
        asset->SetAsLastSibling();
        T* scene = asset->GetComponent<T>();
        if (!scene) scene = asset->AddComponent<T>();
        PushScene(scene, top, duration, grayColor, _openEffect, _closeEffect);
        return scene;
    }

    // Closes the top scene and reveals the one below.
    void Close(const SceneEffect& _closeEffect, const SceneEffect& _showEffect,
               const SceneEffect& _showEffectInBase, float grayColor);
    // False when the scene is null or not on this stack.
    bool Close(BaseScene* baseScene, const SceneEffect& _closeEffect,
               const SceneEffect& _showEffect, const SceneEffect& _showEffectInBase);
    // The first stacked scene of exactly type T.
    template <class T>
    bool Close(const SceneEffect& _closeEffect, const SceneEffect& _showEffect,
               const SceneEffect& _showEffectInBase) {
        for (BaseScene* scene : GetScenes()) {
            if (typeid(*scene) == typeid(T)) {
                return Close(scene, _closeEffect, _showEffect, _showEffectInBase);
            }
        }
        return false;
    }
    void Hiding(BaseScene* baseScene, const SceneEffect& _closeEffect);
    // Every stacked scene closes; the stack is empty at once.
    void Clear(const SceneEffect& _closeEffect);

    int SceneCount() const;
    BaseScene* GetTopScene() const;
    BaseScene* GetDownScene() const;
    std::vector<BaseScene*> GetScenes() const;
    std::vector<BaseScene*> GetScenesInHierarchy() const;

    void UpdateLayer(float grayColor);

    // Destroys the stacks' root (tests start each case from nothing).
    static void DisposeAll();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Object* InstantiateScene(std::string_view scene_name);
    void BeginNavigation(const SceneEffect& _closeEffect);
    void HideTop(const SceneEffect& _hideEffect, const SceneEffect& _hideEffectInBase);
    void PushScene(BaseScene* scene, BaseScene* top, float duration, float grayColor,
                   const SceneEffect& _openEffect, const SceneEffect& _closeEffect);
    void CloseAside(BaseScene* scene, const SceneEffect& _closeEffect);
    bool OnBackKey();

    int order_layer_ = 0;
    std::vector<engine::Handle<BaseScene>> scenes_;
    std::vector<engine::Handle<BaseScene>> alls_;
};

}  // namespace Halcyra::ScenesManager
