#pragma once
// VisablePannel: a panel of the play screen that slides between positions
// set in the template (anchored x and y): where it starts, where it sits
// while the panels are shown, where it hides, and where it goes once the
// game is won. Each move is a 0.5 s tween that replaces the running one.
#include "engine/core/math.h"
#include "engine/routine/behaviour.h"

class VisablePannel : public engine::Behaviour {
public:
    static constexpr float kMoveSeconds = 0.5f;

    engine::Vec3 start_position{0, 0, 0};
    engine::Vec3 visable_position{0, 0, 0};
    engine::Vec3 disable_position{0, 0, 0};
    engine::Vec3 game_over_position{0, 0, 0};

    void UpdateLayouts(bool layouts_visable);
    void LevelCompeleted();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void MoveTo(const engine::Vec3& position);
};
