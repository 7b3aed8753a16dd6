#pragma once
// AutoHintSystem: the idle hint of the player's first game and of the
// tutorial level, an arrow under the cards worth moving and a glow on them.
//
// The timing is IdleHintTimer's, stepped by this component's frame deltas;
// the pointing is FindIdleHint over the board as it stands when it comes due.
// Any action restarts the wait (StartHint), so the first pointing always comes
// a full idle delay after the last action. The arrow and glows are drawn from
// the elapsed show time each frame rather than by tweens, so a restart or a
// stop removes them at once and nothing finishes late on a changed board.

#include <vector>

#include "cardtable/assist/hint_search.h"
#include "cardtable/assist/idle_hint_timer.h"
#include "cardtable/controller/board_services.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class CanvasGroup;
class Object;
}  // namespace engine

class AutoHintSystem : public AutoHintService {
public:
    static constexpr const char* kArrowName = "hint_arrow";
    static constexpr const char* kGlowName = "hint_glow";
    static constexpr float kArrowBelow = 110;  // the arrow's rest, under the pointed object
    static constexpr float kArrowSwing = 50;   // how far each pulse takes it further down
    static constexpr float kSettleSeconds = 0.15f;
    static constexpr int kPulses = 5;

    cardtable::assist::IdleHintTimer timer;
    // What the last pointing showed.
    cardtable::assist::IdleHint last_hint;

    void StartSystem(SolitaireBoard& board) override;
    void StopAutoHint() override;
    void StartHint() override;
    void SetPaused(bool paused) override;

    engine::Object* Arrow() const { return arrow_.Get(); }
    int GlowCount() const;

    void Update() override;

private:
    void ShowHint(SolitaireBoard& board);
    void Animate();
    void DestroyAutoHint();

    engine::Handle<SolitaireBoard> board_;
    engine::Handle<engine::Object> arrow_;
    std::vector<engine::Handle<engine::Object>> targets_;
    std::vector<engine::Handle<engine::Object>> glows_;
    engine::Vec2 arrow_rest_{0, 0};
    float shown_seconds_ = 0;
};
