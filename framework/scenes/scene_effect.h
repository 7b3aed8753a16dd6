#pragma once
// SceneEffect: a transition. It is handed the scene, a duration and the
// completion, and must call the completion exactly once when it is over.
//
// Every built-in transition is one tween sequence with the id
// "______effect_{id}" (EffectId), so PlayEffect can finish a running one
// before it starts the next.
#include <functional>
#include <string>

#include "engine/tween/tween.h"

namespace Halcyra::ScenesManager {

class BaseScene;

using SceneEffect =
    std::function<void(BaseScene* baseScene, float duration, std::function<void()> completion)>;

// The tween id of the scene's transition sequence.
engine::TweenId EffectId(const BaseScene& scene);

class SceneEffects {
public:
    // Waits duration + 0.02 s.
    static void DelayEffect(BaseScene* baseScene, float duration, std::function<void()> action);
    // The root slides up from one reference height below.
    static void DownFadeInEffect(BaseScene* baseScene, float duration,
                                 std::function<void()> action);
    static void DownFadeOutEffect(BaseScene* baseScene, float duration,
                                  std::function<void()> action);
    // The root slides in from one reference width to the right.
    static void RightFadeInEffect(BaseScene* baseScene, float duration,
                                  std::function<void()> action);
    static void RightFadeOutEffect(BaseScene* baseScene, float duration,
                                   std::function<void()> action);
    // A dialog's pop: scale from 0.85 past 1.1 to 1 while fading in.
    static void ScaleFadeInEffect(BaseScene* baseScene, float duration,
                                  std::function<void()> action);
    static void ScaleFadeOutEffect(BaseScene* baseScene, float duration,
                                   std::function<void()> action);
};

}  // namespace Halcyra::ScenesManager
