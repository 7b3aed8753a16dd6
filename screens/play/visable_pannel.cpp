/*
 * Slides a panel between its template positions. Start places it without animation, while
 * UpdateLayouts and LevelCompeleted pick a destination and leave the motion to MoveTo.
 */
#include "screens/play/visable_pannel.h"

#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

// The instance id keeps the tween ids of several panels apart, so stopping one panel's move leaves
// the others running.
std::string TweenIdOf(const VisablePannel& panel) {
    return "visable_pannel_" + std::to_string(panel.InstanceId());
}

}  // namespace

void VisablePannel::Start() {
    GetObject()->Rect().SetAnchoredPosition({start_position.x, start_position.y});
}

void VisablePannel::OnDestroy() {
    engine::TweenManager::Kill(TweenIdOf(*this));
}

void VisablePannel::UpdateLayouts(bool layouts_visable) {
    MoveTo(layouts_visable ? visable_position : disable_position);
}

void VisablePannel::LevelCompeleted() {
    MoveTo(game_over_position);
}

void VisablePannel::MoveTo(const engine::Vec3& position) {
    // Without this, two tweens would write the same position. The new one reads the current
    // position, so an interrupted slide carries on from where the panel stands.
    engine::TweenManager::Kill(TweenIdOf(*this));
    engine::RectTransform* rect = &GetObject()->Rect();
    engine::Tween::To<engine::Vec2>([rect] { return rect->anchored_position; },
                                    [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); },
                                    engine::Vec2{position.x, position.y}, kMoveSeconds)
        .SetId(TweenIdOf(*this))
        .SetTarget(engine::Handle<engine::Tracked>(GetObject()));
}
