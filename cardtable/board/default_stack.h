#pragma once
// DefaultStack: what every pile offers undo and the hints.
//
// Each pile keeps its cards in current_pokers, bottom to top. The cards are
// objects below the board (their pile, or the board itself while dragged or
// flying), so they live exactly as long as the piles that list them; the
// lists hold plain pointers for that reason. Undo records, which outlive a
// frame in their own container, hold handles instead.
//
// The Step operations are the undo-facing moves: they change the list and
// animate, but record nothing and count nothing.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/behaviour.h"

class BoardContext;
class NormalPoker;

namespace engine {
class Object;
}

class DefaultStack : public engine::Behaviour {
public:
    static constexpr float kMoveSeconds = 0.25f;

    BoardContext* solitaire_board = nullptr;
    std::vector<NormalPoker*> current_pokers;

    virtual void StepAppendPokers(const std::vector<NormalPoker*>& normal_pokers) = 0;
    virtual void StepRemovePokers(const std::vector<NormalPoker*>& normal_pokers) = 0;
    virtual void StepAppendPoker(NormalPoker* normal_poker) = 0;
    virtual void StepRemovePoker(NormalPoker* normal_poker) = 0;
    // Where a hint ghost flying to this pile must go, in the space of the
    // parent of `game_transform`.
    virtual engine::Vec3 HintPosition(engine::Object* game_transform);

    bool Contains(const NormalPoker* poker) const;
    // Removes the cards from the list only; true when any was there.
    bool RemoveFromList(const std::vector<NormalPoker*>& pokers);

protected:
    // Destroys the pile's cards and empties its list (a new game's start).
    void DestroyPokers();
    // A new card object under the pile for a saved value (its absolute value:
    // the sign is the saved face), face-down and hidden; null for a value that
    // is no card, which the pile skips rather than crash (records are checked
    // before a board is built from them).
    NormalPoker* CreatePoker(int saved_value);
    // Lists a card arriving from elsewhere and moves it under the pile,
    // keeping its place on screen, drawn at the board's layer + `layer_offset`
    // for the length of a move.
    void TakePoker(NormalPoker* poker, int layer_offset);

    // The pile's origin in the space of the parent of `game_transform`.
    engine::Vec3 OriginIn(engine::Object* game_transform) const;
};

// Card motion shared by the piles.
namespace pile_motion {
// The tween id of the card's move: every flight of a card carries it, so a
// newer one (an undo taking the card back) replaces an older one.
std::string MoveId(const NormalPoker* poker);
// Re-parents the card keeping its place on screen.
void MoveUnder(NormalPoker* poker, engine::Object* parent);
// Sends the card along a gentle curve to `slot` (its parent's space) in
// `seconds`; 0 places it at once. A newer move replaces an older one.
void FlyTo(NormalPoker* poker, engine::Vec2 slot, float seconds);
// Draws the card at its own sorting order for `seconds`, then inline again.
void LiftLayer(NormalPoker* poker, float seconds, int order);
// The landing pulse: scale 1 -> 1.2 -> 1 in 0.05 s each way.
void PulseScale(NormalPoker* poker);
// The refused-tap shake of the card's punch_transform.
void Shake(NormalPoker* poker);
// Kills the card's move and pulse tweens.
void KillMotion(NormalPoker* poker);
}  // namespace pile_motion
