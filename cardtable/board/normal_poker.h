#pragma once
// NormalPoker: one card on the board.
//
// The card object holds "rotate_transform" (turned about the vertical axis:
// 0 degrees shows the back, 180 the face) and under it "punch_transform"
// (shaken on a refused tap) with the face and the back. The face is itself
// turned 180 degrees, so at a card turn of 180 it reads the right way round.
//
// Turns overlap: each registers a token, and the final face-or-back choice is
// made when the last one ends, from poker_opening at that moment, so a card
// turned face-down while its face-up turn still runs ends with its back shown.
//
// Input: the piles bind what a tap and a drag do (on_click and the three drag
// callbacks); a card on a foundation has none bound and ignores the pointer.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/routine/behaviour.h"
#include "engine/ui/event_system.h"

namespace engine {
class Object;
class RectTransform;
}  // namespace engine

class NormalPoker;

// Cards held beyond the frame that listed them (a drag, the win animation,
// a button's listener) are held by handle: a card destroyed meanwhile reads
// as gone instead of dangling.
using PokerHandles = std::vector<engine::Handle<NormalPoker>>;
PokerHandles ToHandles(const std::vector<NormalPoker*>& pokers);
// The cards still alive, in order.
std::vector<NormalPoker*> LivePokers(const PokerHandles& handles);

class NormalPoker : public engine::Behaviour,
                    public engine::IPointerClickHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    static constexpr float kTurnSeconds = 0.3f;
    static constexpr engine::Color gray_color{0.7f, 0.7f, 0.7f, 1};

    bool poker_available = true;
    std::vector<std::string> string_runnings;
    engine::RectTransform* rotate_transform = nullptr;
    engine::RectTransform* punch_transform = nullptr;
    bool poker_opening = false;
    engine::Object* poker_background = nullptr;
    engine::Object* poker_front = nullptr;
    int poker_index = 0;
    engine::Vec3 start_local_position{0, 0, 0};
    int poker_suit = 0;
    int poker_number = 0;
    bool collect_pokering = false;

    // Input bound by the owning pile; empty means the card takes no input.
    std::function<void(NormalPoker*)> on_click;
    std::function<void(NormalPoker*, engine::Vec2 screen)> on_begin_drag;
    std::function<void(NormalPoker*, engine::Vec2 screen)> on_drag;
    std::function<void(NormalPoker*, engine::Vec2 screen)> on_end_drag;
    void ClearInput();

    // Builds the card: the value's absolute value, its back and face, hidden
    // (alpha 0) and face-down until its pile shows it.
    void StartPoker(int current_number);
    void StartPokerBackground();
    void StartPokerFront();
    void StartAlpha(float alpha);
    void UpdateAvailable(bool available);
    bool Available() const { return poker_opening && poker_available; }

    void VisablePokerFront();
    void VisablePokerBackground();
    void OpenPokerFrontWithAnimation();
    void OpenPokerBackground();
    void CollectPoker() { collect_pokering = true; }
    bool Turning() const { return !string_runnings.empty(); }

    // The card's place in its parent (anchored position).
    engine::Vec2 LocalPosition() const;
    void SetLocalPosition(engine::Vec2 position);

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

private:
    void Turn(float to_degrees);
    void ShowSides(bool face, bool back);
    void ApplyTurnVisibility();
    int turn_counter_ = 0;
};
