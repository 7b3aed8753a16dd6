/*
 * Builds a card's object tree, shows one of its two sides, turns it over and forwards pointer
 * events to handlers set by the pile that holds it. The card object contains rotate_transform,
 * which turns, then punch_transform, which shakes, then the front and the background, so the
 * motions do not disturb each other. poker_opening records the side the card should end on, while
 * the angle decides which side is visible during a turn. StartPoker must run first, because
 * turning and the pictures need the transforms it sets.
 */
#include "cardtable/board/normal_poker.h"

#include <cmath>
#include <string>

#include "cardtable/board/poker_art.h"
#include "cardtable/rules/card.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace {

engine::Object* FindOrMake(engine::Object* parent, std::string_view name) {
    // A child that already exists keeps its own size; the default size goes only to one made here.
    if (engine::Object* found = parent->Find(name)) return found;
    engine::Object* made = engine::Object::Create(name, parent);
    made->Rect().SetSizeDelta({165, 229});
    return made;
}

}  // namespace

void NormalPoker::ClearInput() {
    on_click = nullptr;
    on_begin_drag = nullptr;
    on_drag = nullptr;
    on_end_drag = nullptr;
}

void NormalPoker::StartPoker(int current_number) {
    engine::Object* self = GetObject();
    self->Rect().SetSizeDelta({165, 229});
    engine::Object* rotate = FindOrMake(self, "rotate_transform");
    engine::Object* punch = FindOrMake(rotate, "punch_transform");
    rotate_transform = &rotate->Rect();
    punch_transform = &punch->Rect();
    // A saved value may be negative to mark its face, so the sign is dropped before suit and
    // number are read.
    poker_index = current_number < 0 ? -current_number : current_number;
    poker_suit = cardtable::rules::CardSuit(poker_index);
    poker_number = cardtable::rules::CardNumber(poker_index);
    // The background is built once and kept when StartPoker runs again, whereas the front depends
    // on the card's value and is rebuilt each time.
    if (!poker_background) {
        poker_background = punch->Find("poker_background");
        if (!poker_background) {
            poker_background = engine::Object::Create("poker_background", punch);
            poker_background->Rect().SetSizeDelta({165, 229});
            engine::Object* picture = engine::Object::Create("background", poker_background);
            picture->Rect().SetSizeDelta({165, 229});
            picture->AddComponent<engine::Image>();
        }
    }
    StartPokerBackground();
    StartPokerFront();
    // The card starts fully transparent, so it stays unseen until something raises its alpha.
    StartAlpha(0);
}

void NormalPoker::StartPokerBackground() {
    if (!poker_background) return;
    engine::Object* picture = poker_background->Find("background");
    if (!picture) return;
    auto* image = picture->GetComponent<engine::Image>();
    if (!image) return;
    const PokerArt& art = PokerArt::Current();
    image->SetSprite(art.back_sprite ? art.back_sprite() : nullptr);
    // Without a back picture the image becomes a plain blue rectangle, so a face-down card can
    // still be seen.
    if (!image->sprite) image->SetColor({0.16f, 0.3f, 0.62f, 1});
    poker_background->SetActive(!poker_opening);
}

void NormalPoker::StartPokerFront() {
    if (!punch_transform) return;
    engine::Object* punch = punch_transform->Owner();
    // The old front has to go first, or a card started twice would carry two faces.
    if (poker_front) engine::Object::Destroy(poker_front);
    const PokerArt& art = PokerArt::Current();
    poker_front = art.make_front ? art.make_front(poker_index, punch) : nullptr;
    // Covers both a missing make_front and one that returns null for this card, so poker_front can
    // be used below without a check.
    if (!poker_front) poker_front = PokerArt::MakeDefaultFront(art.find_sprite, poker_index, punch);
    poker_front->SetName("poker_front");
    // The front is turned by 180 degrees in advance. An open card has rotate_transform at 180 as
    // well, and the two add up to a full turn, so the face is not mirrored.
    poker_front->Rect().SetLocalEuler({0, 180, 0});
    poker_front->Rect().SetLocalScale({1, 1, 1});
    poker_front->SetAsFirstSibling();
    poker_front->SetActive(poker_opening);
    // The new graphics do not have the card's current tint yet, so it is applied again.
    UpdateAvailable(poker_available);
}

void NormalPoker::StartAlpha(float alpha) {
    auto* group = GetObject()->GetComponent<engine::CanvasGroup>();
    if (!group) group = GetObject()->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(alpha);
}

void NormalPoker::UpdateAvailable(bool available) {
    poker_available = available;
    if (!poker_front) return;
    const engine::Color tint = available ? engine::Color::White() : gray_color;
    for (engine::Graphic* graphic : poker_front->GetComponentsInChildren<engine::Graphic>(true)) {
        // Only red, green and blue are replaced; each graphic keeps its own alpha, so transparent
        // parts of the face stay transparent.
        graphic->SetColor({tint.r, tint.g, tint.b, graphic->color.a});
    }
}

void NormalPoker::ShowSides(bool face, bool back) {
    if (poker_front) poker_front->SetActive(face);
    if (poker_background) poker_background->SetActive(back);
}

void NormalPoker::VisablePokerFront() {
    // Sets flag, angle and visible side together, without animation. Turn also ends here or in
    // VisablePokerBackground, which gives the card an exact resting angle.
    poker_opening = true;
    if (rotate_transform)
        rotate_transform->SetLocalEuler(
            {rotate_transform->local_euler.x, 180, rotate_transform->local_euler.z});
    ShowSides(true, false);
}

void NormalPoker::VisablePokerBackground() {
    poker_opening = false;
    if (rotate_transform)
        rotate_transform->SetLocalEuler(
            {rotate_transform->local_euler.x, 0, rotate_transform->local_euler.z});
    ShowSides(false, true);
}

void NormalPoker::OpenPokerFrontWithAnimation() {
    // Does not set poker_opening. The end of the turn shows the side that flag names, so the
    // caller has to set it to true or the card falls back to its background.
    Turn(180);
}

void NormalPoker::OpenPokerBackground() {
    if (!poker_opening) return;
    poker_opening = false;
    // Goes on from 180 to 360 instead of back to 0, so the card keeps turning the same way.
    // VisablePokerBackground then resets the angle to 0, ready for the next opening.
    Turn(360);
}

// A flat canvas draws both sides at once, so the side facing the viewer is
// chosen from the angle while the card turns.
void NormalPoker::ApplyTurnVisibility() {
    if (!rotate_transform) return;
    // The remainder maps a finished turn of 360 to 0, which shows the back. At 120 the face is
    // visible, at 300 the back, and at exactly 90 or 270 still the back.
    const float angle = std::fmod(rotate_transform->local_euler.y, 360.0f);
    const bool face_towards = angle > 90 && angle < 270;
    ShowSides(face_towards, !face_towards);
}

void NormalPoker::Turn(float to_degrees) {
    if (!rotate_transform) return;
    // The counter makes the token unique for each turn, so two turns of one card can be told
    // apart.
    const std::string token = std::to_string(InstanceId()) + "_" + std::to_string(++turn_counter_);
    string_runnings.push_back(token);
    ApplyTurnVisibility();
    // The callbacks can run after the card is destroyed, so they reach it through a handle and not
    // through this.
    engine::Handle<NormalPoker> self(this);
    engine::RectTransform* rotate = rotate_transform;
    engine::Tween::To<float>(
        [rotate] { return rotate->local_euler.y; },
        [rotate](const float& y) {
            rotate->SetLocalEuler({rotate->local_euler.x, y, rotate->local_euler.z});
        },
        to_degrees, kTurnSeconds)
        .SetTarget(engine::Handle<engine::Tracked>(rotate->Owner()))
        .OnUpdate([self] {
            if (NormalPoker* poker = self.Get()) poker->ApplyTurnVisibility();
        })
        .OnComplete([self, token] {
            NormalPoker* poker = self.Get();
            if (!poker) return;
            std::erase(poker->string_runnings, token);
            // If turns overlap, only the last one to finish settles the card. An earlier one would
            // otherwise snap it to a resting angle while the other is still turning it.
            if (!poker->string_runnings.empty()) return;
            if (poker->poker_opening) {
                poker->VisablePokerFront();
            } else {
                poker->VisablePokerBackground();
            }
        });
}

engine::Vec2 NormalPoker::LocalPosition() const {
    return GetObject()->Rect().anchored_position;
}

void NormalPoker::SetLocalPosition(engine::Vec2 position) {
    GetObject()->Rect().SetAnchoredPosition(position);
}

void NormalPoker::OnPointerClick(engine::PointerEventData& data) {
    (void)data;
    // After ClearInput the handler is empty, so the tap is ignored. The drag events below follow
    // the same rule.
    if (on_click) on_click(this);
}

void NormalPoker::OnBeginDrag(engine::PointerEventData& data) {
    if (on_begin_drag) on_begin_drag(this, data.position);
}

void NormalPoker::OnDrag(engine::PointerEventData& data) {
    if (on_drag) on_drag(this, data.position);
}

void NormalPoker::OnEndDrag(engine::PointerEventData& data) {
    if (on_end_drag) on_end_drag(this, data.position);
}

PokerHandles ToHandles(const std::vector<NormalPoker*>& pokers) {
    PokerHandles out;
    out.reserve(pokers.size());
    for (NormalPoker* poker : pokers) out.emplace_back(poker);
    return out;
}

std::vector<NormalPoker*> LivePokers(const PokerHandles& handles) {
    std::vector<NormalPoker*> out;
    out.reserve(handles.size());
    for (const engine::Handle<NormalPoker>& handle : handles) {
        // Cards destroyed since the handles were taken are left out and the rest keep their order,
        // so the result can be shorter than the input and its indexes need not match.
        if (NormalPoker* poker = handle.Get()) out.push_back(poker);
    }
    return out;
}
