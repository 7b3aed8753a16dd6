/*
 * Runs a scene's transitions and passes layer, visibility and pointer input on to its main and
 * background canvases. PlayEffect ends the running transition, takes the busy key and a raycast
 * lock, raises the doing state and starts an effect. The effect ends through one finish callback,
 * which gives both locks back before it raises the done state. Each lock is a key in raycasters_,
 * and returning the last one turns input on again.
 */
#include "framework/scenes/base_scene.h"

#include <algorithm>
#include <memory>

#include "engine/base/format.h"
#include "engine/core/object.h"
#include "engine/crypto/guid.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "framework/input/escape_input_helper.h"

namespace Halcyra::ScenesManager {

std::string BaseScene::BusyKey() const {
    return engine::Format("{0}_Scene_Effect", InstanceId());
}

UI::UIs::UICanvas* BaseScene::MainCanvas() {
    // The lookup is repeated whenever the handle is empty, so a destroyed canvas can be replaced.
    // The result may still be null, which callers must test.
    if (!UICanvas.Get()) {
        UICanvas = engine::Handle<UI::UIs::UICanvas>(
            GetObject()->GetComponentInChildren<UI::UIs::UICanvas>(true));
    }
    return UICanvas.Get();
}

void BaseScene::UpdateLayer(int layer) {
    if (UI::UIs::UICanvas* main = MainCanvas()) main->UpdateLayer(layer);
    // The background sits 30 below the main canvas: layer 600 puts it at 570.
    if (UI::UIs::UICanvas* background = BackgroundCanvasUI.Get())
        background->UpdateLayer(layer - 30);
}

int BaseScene::GetLayer() {
    UI::UIs::UICanvas* main = MainCanvas();
    return main ? main->GetLayer() : 0;
}

void BaseScene::SetGraphicRaycaster(bool raycaster) {
    if (UI::UIs::UICanvas* main = MainCanvas()) main->SetGraphicRaycaster(raycaster);
    if (UI::UIs::UICanvas* background = BackgroundCanvasUI.Get()) {
        background->SetGraphicRaycaster(raycaster);
    }
}

void BaseScene::AppendGraphicRaycaster(std::string& raycaster) {
    // The caller's string is overwritten with a new key, which it must keep to give the lock back.
    raycaster = engine::NewGuid();
    raycasters_.push_back(raycaster);
    SetGraphicRaycaster(false);
}

void BaseScene::DeleteGraphicRaycaster(const std::string& raycaster) {
    auto it = std::find(raycasters_.begin(), raycasters_.end(), raycaster);
    // An unknown or already returned key changes nothing, so a transition that ends after
    // ClearGraphicRaycasters cannot switch input on under a newer lock.
    if (it == raycasters_.end()) return;
    raycasters_.erase(it);
    if (raycasters_.empty()) SetGraphicRaycaster(true);
}

void BaseScene::ClearGraphicRaycasters() {
    raycasters_.clear();
    SetGraphicRaycaster(true);
}

bool BaseScene::GetGraphicRaycaster() {
    UI::UIs::UICanvas* main = MainCanvas();
    return main && main->GetGraphicRaycaster();
}

void BaseScene::PlayEffect(const SceneEffect& effect, float duration, const std::string& doingEvent,
                           const std::string& sceneState, bool showing,
                           std::function<void()> completion) {
    // Finish the running transition first: its done state is raised now,
    // before the new doing state, and its lock and busy key are given back
    // before this one takes them again under the same id.
    engine::TweenManager::Kill(EffectId(*this), true);
    engine::TweenManager::Kill(InstanceId(), true);

    const std::string busy = BusyKey();
    Helpers::EscapeInputHelper::Get()->AppendBusy(busy);
    std::string raycaster;
    AppendGraphicRaycaster(raycaster);

    // Both locks are already held here, so listeners of the doing state find pointer input off.
    events_.Invoke(doingEvent, this);
    scene_state_ = doingEvent;

    // The callback can outlive the scene, so it holds a handle and its own copy of the busy key,
    // which it can release even when the scene is gone. The flag is shared because copies of a
    // std::function would otherwise each carry their own.
    engine::Handle<BaseScene> self = GetHandle<BaseScene>();
    auto done = std::make_shared<bool>(false);
    std::function<void()> finish = [self, done, busy, raycaster, sceneState,
                                    completion = std::move(completion)] {
        if (*done) return;  // a transition must end once; a second call is ignored
        *done = true;
        if (auto* escape = Helpers::EscapeInputHelper::Peek()) escape->RemoveBusy(busy);
        BaseScene* scene = self.Get();
        if (!scene) return;
        scene->DeleteGraphicRaycaster(raycaster);
        scene->SetSceneState(sceneState);
        // Must stay last: the stack's closing callbacks destroy the scene's object, so the scene
        // may not be touched afterwards.
        if (completion) completion();
    };

    if (effect) {
        // A hook that returns true takes over the duty to call finish; until it does, the busy key
        // and raycast lock stay held. The hooks are asked only when an effect was given.
        const bool custom = showing ? CustomizeOpenEffect(finish, duration)
                                    : CustomizeCloseEffect(finish, duration);
        if (!custom) effect(this, duration, finish);
    } else {
        SceneEffects::DelayEffect(this, duration, finish);
    }
}

bool BaseScene::CustomizeOpenEffect(std::function<void()>, float) {
    return false;
}
bool BaseScene::CustomizeCloseEffect(std::function<void()>, float) {
    return false;
}

void BaseScene::UpdateVisable(bool visable) {
    for (UI::UIs::UICanvas* canvas : {MainCanvas(), BackgroundCanvasUI.Get()}) {
        if (!canvas) continue;
        if (engine::Canvas* c = canvas->GetCanvas()) c->SetEnabled(visable);
    }
    // Texts re-lay themselves out when their box or string changes; nothing
    // is cached across a hidden canvas, so there is nothing more to mark.
}

void BaseScene::SetSceneState(const std::string& sceneState) {
    events_.Invoke(sceneState, this);
    scene_state_ = sceneState;
}

bool BaseScene::Available() const {
    // False before the first state, during a transition and while hidden.
    return scene_state_ == _Opened || scene_state_ == _Showed;
}

void BaseScene::EventInvoke(const std::string& key) {
    events_.Invoke(key, this);
}

engine::ListenerToken BaseScene::AddListener(SceneEvent::Listener listener) {
    // A null listener is not added and gets token 0.
    if (!listener) return 0;
    return events_.AddListener(std::move(listener));
}

void BaseScene::OnDestroy() {
    // A scene destroyed mid-transition never finishes it (its tweens end
    // silently with it): give the back key back here.
    if (auto* escape = Helpers::EscapeInputHelper::Peek()) escape->RemoveBusy(BusyKey());
    engine::TweenManager::Kill(EffectId(*this));
}

}  // namespace Halcyra::ScenesManager
