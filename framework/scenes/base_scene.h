#pragma once
// BaseScene: the base of every screen and popup.
//
// A scene is an object built from a screen template that carries a BaseScene
// (or subclass) component, a main UICanvas and optionally a background
// UICanvas. The stacks (my_scene_manager.h) set its layers and drive its
// states through PlayEffect:
//
//   doing state ("Opening", "Hiding", "Showing", "Closing")  raised at once
//   done state  ("Opened",  "Hided",  "Showed",  "Closed") raised when the
//                                                             transition ends
//
// Listeners see each state name while SceneState still holds the previous
// one. During a transition the scene holds the back-key busy key
// "{id}_Scene_Effect" and a raycast lock, id being this component's instance
// id: the same id names its transition sequence, so a new transition first
// finishes the running one (its done state is raised before the new doing
// state) and the busy key is held without a gap.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/core/handle.h"
#include "framework/core/delay_behaviour.h"
#include "framework/scenes/scene_effect.h"
#include "framework/ui/ui_canvas.h"

namespace Halcyra::ScenesManager {

class BaseScene;
using SceneEvent = engine::Event<const std::string&, BaseScene*>;

class BaseScene : public Helpers::DelayBehaviour {
public:
    static constexpr const char* _Loaded = "Loaded";
    static constexpr const char* _Animationed = "Animationed";
    static constexpr const char* _Closing = "Closing";
    static constexpr const char* _Closed = "Closed";
    static constexpr const char* _Hiding = "Hiding";
    static constexpr const char* _Hided = "Hided";
    static constexpr const char* _Showing = "Showing";
    static constexpr const char* _Showed = "Showed";
    static constexpr const char* _Opening = "Opening";
    static constexpr const char* _Opened = "Opened";
    static constexpr const char* _AppActive = "AppActive";

    // Set by the template; the main one is looked up among the children when
    // missing.
    engine::Handle<UI::UIs::UICanvas> BackgroundCanvasUI;
    engine::Handle<UI::UIs::UICanvas> UICanvas;

    bool IsPopScene() const { return is_pop_scene_; }
    void SetIsPopScene(bool value) { is_pop_scene_ = value; }
    // Empty until the first state.
    const std::string& SceneState() const { return scene_state_; }
    std::function<void()> OnEscClick;

    void UpdateLayer(int layer);
    int GetLayer();
    void SetGraphicRaycaster(bool raycaster);
    // Disables pointer input until every key taken is given back.
    void AppendGraphicRaycaster(std::string& raycaster);
    void DeleteGraphicRaycaster(const std::string& raycaster);
    void ClearGraphicRaycasters();
    bool GetGraphicRaycaster();
    const std::vector<std::string>& Raycasters() const { return raycasters_; }

    // One transition: see the header comment. `completion` may be null.
    virtual void PlayEffect(const SceneEffect& effect, float duration,
                            const std::string& doingEvent, const std::string& sceneState,
                            bool showing, std::function<void()> completion);
    // A subclass that animates its own opening or closing returns true and
    // calls `completion` when done.
    virtual bool CustomizeOpenEffect(std::function<void()> completion, float duration);
    virtual bool CustomizeCloseEffect(std::function<void()> completion, float duration);
    // Hides or shows both canvases (a covered screen costs nothing to draw).
    virtual void UpdateVisable(bool visable);
    virtual float GetGaryColor() { return 0.9f; }

    void SetSceneState(const std::string& sceneState);
    // "Opened" or "Showed".
    bool Available() const;
    // Raises the state event without changing SceneState ("AppActive").
    void EventInvoke(const std::string& key);

    engine::ListenerToken AddListener(SceneEvent::Listener listener);
    void RemoveListener(engine::ListenerToken token) { events_.RemoveListener(token); }
    void RemoveAllListeners() { events_.RemoveAllListeners(); }

    // "{id}_Scene_Effect".
    std::string BusyKey() const;

protected:
    void OnDestroy() override;

private:
    UI::UIs::UICanvas* MainCanvas();

    bool is_pop_scene_ = false;
    std::vector<std::string> raycasters_;
    std::string scene_state_;
    SceneEvent events_;
};

}  // namespace Halcyra::ScenesManager
