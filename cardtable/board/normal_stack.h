#pragma once
// NormalStack: one tableau column.
//
// Holds its cards bottom to top, keeps the movable run tinted, lays the cards
// out to fit its height (column_rules.h), and turns input into moves under
// the Spider rules: a tap sends the touched run to the preferred column, a
// drag drops it on the nearest column that accepts it, and a tap on a gray
// card folds or unfolds the column.
//
// Every move is recorded for undo (a user-step marker, the run's move, and
// the turn of a newly uncovered card with its 10 points) before it is shown.
// While a drag runs, the column holds the board's input under its own name;
// the hold is released when the drag ends, and also if the column goes away
// mid-drag, so a lost pointer never leaves the board locked.

#include <string>
#include <vector>

#include "cardtable/board/column_rules.h"
#include "cardtable/board/default_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/safety_config.h"
#include "cardtable/rules/board.h"

namespace engine {
class Object;
}

class NormalStack : public DefaultStack {
public:
    static constexpr float MAX_STACK = cardtable::board::MAX_STACK;
    static constexpr float MIN_STACK = cardtable::board::MIN_STACK;
    static constexpr float REDUCE_STACK = cardtable::board::REDUCE_STACK;

    SafetyConfig safety_bigger;
    SafetyConfig safety_normal;
    float safety_height = 1400;
    bool play_super_stack = true;
    std::string stack_guid;
    int stack_number = 0;

    // Builds the column from saved values (negative: face-down). A record
    // the board has not saved yet (face_known false) shows every card
    // face-down, for the deal animation to turn the tops.
    void StartStack(BoardContext* board, int number, const std::vector<int>& number_pokers,
                    bool face_known = true);
    void BandingNormalPoker(NormalPoker* poker);

    void UpdatePokers();
    std::vector<NormalPoker*> NextPokers(NormalPoker* poker) const;
    void RemovePokers(const std::vector<NormalPoker*>& pokers);
    void RemovePokersByLogic(const std::vector<NormalPoker*>& pokers) { RemoveFromList(pokers); }
    // Turns a face-down top card face-up: 10 points and its undo records.
    void NextPoker();
    // NextPoker's state change alone (records, points, the face-up flag,
    // the missions' report); returns the card, or null when the top was not
    // face-down. With `hold_points` the label counts the points later.
    NormalPoker* TurnTopByLogic(bool hold_points);
    // NextPoker's visible half: the turn and its short drag lock.
    void ShowTurnedPoker(NormalPoker* poker);
    void AppendPokers(const std::vector<NormalPoker*>& pokers);
    void UpdateLayouts();
    void RevokePokers();
    void RecoverPokers();
    void UpdateSize(float& light_size, float& gray_size, float& background_size);
    bool NormalPokerAvailable(const NormalPoker* poker) const;
    std::vector<NormalPoker*> LinkCards() const;
    engine::Vec3 HintPosition(engine::Object* game_transform) override;

    void StepAppendPokers(const std::vector<NormalPoker*>& pokers) override;
    void StepRemovePokers(const std::vector<NormalPoker*>& pokers) override;
    void StepAppendPoker(NormalPoker* poker) override;
    void StepRemovePoker(NormalPoker* poker) override;

    // Input, as the card forwards it (screen pixels, y up).
    void TapPoker(NormalPoker* poker);
    void BeginDrag(NormalPoker* poker, engine::Vec2 screen);
    void DragTo(engine::Vec2 screen);
    void EndDrag(engine::Vec2 screen);
    bool Dragging() const { return dragging_.Get() != nullptr; }
    // The top `count` cards played onto `target` as a finger would: picked
    // up, moved over the target's top card (or the empty column), dropped.
    // False, with nothing done, when the column holds fewer cards.
    bool DragRunOnto(std::size_t count, NormalStack& target);

    // The column as the rules see it.
    cardtable::rules::Column ToRules() const;
    // Where card i (from the bottom) rests in the column's space.
    std::vector<engine::Vec2> SlotPositions() const;

protected:
    void OnDisable() override;

private:
    void Place(bool animate);
    void MoveRunTo(const std::vector<NormalPoker*>& run, NormalStack* target, bool tapped);
    void ReturnDraggedRun();
    // The held card and its run live under the board while dragged.
    engine::Handle<NormalPoker> dragging_;
    PokerHandles dragged_run_;
    engine::Vec2 drag_offset_{0, 0};
};
