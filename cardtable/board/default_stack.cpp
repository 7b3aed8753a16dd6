/*
 * Keeps a pile's card list and supplies the card animations that piles share. A card joins through
 * CreatePoker or TakePoker and leaves through RemoveFromList or DestroyPokers; the list and the
 * object tree are changed separately, so a caller that takes a card off the list still has to
 * place its object. The pile_motion functions give moves, pulses and shakes ids built from
 * instance ids, which lets a new animation cancel the previous one of its kind on the same card
 * without touching the others.
 */
#include "cardtable/board/default_stack.h"

#include <algorithm>
#include <string>

#include "cardtable/board/board_context.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/rules/card.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"

bool DefaultStack::Contains(const NormalPoker* poker) const {
    return std::find(current_pokers.begin(), current_pokers.end(), poker) != current_pokers.end();
}

bool DefaultStack::RemoveFromList(const std::vector<NormalPoker*>& pokers) {
    const auto before = current_pokers.size();
    // Cards are matched by pointer, not by value, and the remaining ones keep their bottom-to-top
    // order. Cards that are not in this pile are ignored.
    std::erase_if(current_pokers, [&](NormalPoker* held) {
        return std::find(pokers.begin(), pokers.end(), held) != pokers.end();
    });
    return current_pokers.size() != before;
}

void DefaultStack::DestroyPokers() {
    for (NormalPoker* poker : current_pokers) engine::Object::Destroy(poker->GetObject());
    // The list holds plain pointers, so it must be emptied together with the objects it points to.
    current_pokers.clear();
}

NormalPoker* DefaultStack::CreatePoker(int saved_value) {
    const int card = saved_value < 0 ? -saved_value : saved_value;
    if (!cardtable::rules::IsCardValue(card)) return nullptr;
    engine::Object* object = engine::Object::Create("normal_poker", GetObject());
    auto* poker = object->AddComponent<NormalPoker>();
    poker->StartPoker(card);
    return poker;
}

void DefaultStack::TakePoker(NormalPoker* poker, int layer_offset) {
    // Without a board the card is still lifted, above a base layer of 1.
    const int layer = solitaire_board ? solitaire_board->GetLayer() : 1;
    pile_motion::LiftLayer(poker, kMoveSeconds, layer + layer_offset);
    // Only the list and the parent change here. The card stays where it was on screen until the
    // pile lays itself out or sends it flying.
    current_pokers.push_back(poker);
    pile_motion::MoveUnder(poker, GetObject());
}

engine::Vec3 DefaultStack::OriginIn(engine::Object* game_transform) const {
    const engine::Vec2 world = GetObject()->Rect().WorldPosition();
    engine::Object* parent = game_transform ? game_transform->Parent() : nullptr;
    // Without a parent there is no local space to convert into, so the world position is returned
    // as it is.
    const engine::Vec2 local = parent ? parent->Rect().ScreenToLocal(world) : world;
    return {local.x, local.y, 0};
}

engine::Vec3 DefaultStack::HintPosition(engine::Object* game_transform) {
    return OriginIn(game_transform);
}

namespace pile_motion {

std::string MoveId(const NormalPoker* poker) {
    return "poker_move_" + std::to_string(poker->InstanceId());
}

namespace {
std::string PulseId(const NormalPoker* poker) {
    return "poker_pulse_" + std::to_string(poker->InstanceId());
}
}  // namespace

void MoveUnder(NormalPoker* poker, engine::Object* parent) {
    if (!poker || !parent) return;
    if (poker->GetObject()->Parent() != parent) poker->GetObject()->SetParent(parent, true);
}

void FlyTo(NormalPoker* poker, engine::Vec2 slot, float seconds) {
    if (!poker) return;
    // The old flight is cancelled even when the card is placed at once; otherwise it would go on
    // pulling the card away from the slot.
    engine::TweenManager::Kill(MoveId(poker));
    engine::RectTransform* rect = &poker->GetObject()->Rect();
    if (seconds <= 0) {
        rect->SetAnchoredPosition(slot);
        return;
    }
    // The curve's middle point is shifted sideways by 8% of the vertical distance: from (0, 0) to
    // (0, -200) it is (-16, -100). A purely horizontal flight has no bow.
    const engine::Vec2 from = rect->anchored_position;
    // A slight sideways bow, so cards travelling together do not look glued.
    const engine::Vec2 mid = (from + slot) * 0.5f + engine::Vec2{(slot.y - from.y) * 0.08f, 0};
    engine::Tween::Path<engine::Vec2>(
        [rect] { return rect->anchored_position; },
        [rect](const engine::Vec2& p) { rect->SetAnchoredPosition(p); }, {mid, slot}, seconds)
        .SetId(MoveId(poker))
        .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()));
}

void LiftLayer(NormalPoker* poker, float seconds, int order) {
    if (!poker) return;
    engine::Object* object = poker->GetObject();
    auto* canvas = object->GetComponent<engine::Canvas>();
    if (!canvas) canvas = object->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(order);
    // The canvas may be gone before the delay ends, so the callback holds a handle and does
    // nothing once the handle is empty.
    engine::Handle<engine::Canvas> handle(canvas);
    engine::Tween::DelayedCall(seconds, [handle] {
        if (engine::Canvas* lifted = handle.Get()) lifted->SetOverrideSorting(false);
    }).SetTarget(engine::Handle<engine::Tracked>(object));
}

void PulseScale(NormalPoker* poker) {
    if (!poker) return;
    engine::TweenManager::Kill(PulseId(poker));
    engine::RectTransform* rect = &poker->GetObject()->Rect();
    // A pulse cancelled halfway leaves the card enlarged, so the scale is reset before the new
    // pulse starts.
    rect->SetLocalScale({1, 1, 1});
    auto getter = [rect] { return rect->local_scale; };
    auto setter = [rect](const engine::Vec3& s) { rect->SetLocalScale(s); };
    engine::Sequence::Create()
        .Append(engine::Tween::To<engine::Vec3>(getter, setter, {1.2f, 1.2f, 1}, 0.05f))
        .Append(engine::Tween::To<engine::Vec3>(getter, setter, {1, 1, 1}, 0.05f))
        .SetId(PulseId(poker))
        .SetTarget(engine::Handle<engine::Tracked>(poker->GetObject()));
}

void Shake(NormalPoker* poker) {
    if (!poker || !poker->punch_transform) return;
    engine::RectTransform* punch = poker->punch_transform;
    const std::string id = "poker_punch_" + std::to_string(punch->Owner()->InstanceId());
    engine::TweenManager::Kill(id);
    // The punches play around the position the transform has, so an offset left by a cancelled
    // shake is cleared first. The four punches of 0.05 s run one after another, 0.2 s in all.
    punch->SetAnchoredPosition({0, 0});
    auto getter = [punch] { return punch->anchored_position; };
    auto setter = [punch](const engine::Vec2& p) { punch->SetAnchoredPosition(p); };
    const engine::Vec2 punches[] = {{10, 10}, {-10, -10}, {10, -10}, {-10, 10}};
    engine::Sequence sequence = engine::Sequence::Create();
    for (const engine::Vec2& p : punches) {
        sequence.Append(engine::Tween::Punch<engine::Vec2>(getter, setter, p, 0.05f, 10, 1)
                            .SetEase(engine::Ease::Linear));
    }
    sequence.SetId(id).SetTarget(engine::Handle<engine::Tracked>(punch->Owner()));
}

void KillMotion(NormalPoker* poker) {
    if (!poker) return;
    // A shake goes on, because it moves the inner punch_transform and so does not compete with
    // whoever positions the card next. The card also stays at the position and scale it had
    // reached.
    engine::TweenManager::Kill(MoveId(poker));
    engine::TweenManager::Kill(PulseId(poker));
}

}  // namespace pile_motion
