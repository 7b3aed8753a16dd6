/*
 * Shows and animates the idle hint. Update hands the frame time and a gate to the timer and acts
 * on the events it returns: a show event makes ShowHint search the board and place an arrow, and
 * any other event removes the hint. Animate then works out the arrow's position and the glow's
 * strength from shown_seconds_, adding the glows once the arrow has settled. StartSystem has to
 * come first, since Update does nothing without a live board. Arrow, glows and cards are held
 * through handles, because they may be destroyed elsewhere while a hint is up.
 */
#include "cardtable/playaids/auto_hint_system.h"

#include <algorithm>
#include <cmath>

#include "cardtable/board/next_stack.h"
#include "cardtable/board/normal_poker.h"
#include "cardtable/board/normal_stack.h"
#include "cardtable/controller/solitaire_board.h"
#include "cardtable/playaids/ghost_copy.h"
#include "engine/app/time.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/assets/sprite_helper.h"

void AutoHintSystem::StartSystem(SolitaireBoard& board) {
    board_ = board.GetHandle<SolitaireBoard>();
    timer.Configure(board.solitaire_start.auto_hint_system, board.solitaire_start.level_tutorial);
}

void AutoHintSystem::StopAutoHint() {
    timer.Stop();
    DestroyAutoHint();
}

void AutoHintSystem::StartHint() {
    DestroyAutoHint();
    timer.Restart();
}

// Pausing reaches only the timer. shown_seconds_ is advanced by Update itself, so an arrow that is
// already up goes on animating.
void AutoHintSystem::SetPaused(bool paused) {
    if (paused) {
        timer.Pause();
    } else {
        timer.Resume();
    }
}

int AutoHintSystem::GlowCount() const {
    // Glows are created under the cards and can vanish with them, so only handles that still
    // resolve are counted.
    return static_cast<int>(std::count_if(glows_.begin(), glows_.end(),
                                          [](const auto& glow) { return glow.Get() != nullptr; }));
}

void AutoHintSystem::Update() {
    SolitaireBoard* board = board_.Get();
    if (!board) return;
    cardtable::assist::IdleHintGate gate;
    gate.board_available = board->Available();
    // A board without a play screen around it (tests, the tutorial preview)
    // has no screen state to wait for.
    const SolitaireBoard::BaseScene* scene = board->PlayScene();
    gate.scene_available = !scene || scene->Available();
    const cardtable::assist::IdleHintSteps steps = timer.Step(engine::Time::DeltaTime(), gate);
    // One step can return several events. They are handled in order, so a hide followed by a show
    // leaves the new hint up.
    for (int i = 0; i < steps.count; ++i) {
        if (steps.events[i] == cardtable::assist::IdleHintEvent::kShowStarted) {
            ShowHint(*board);
        } else {
            DestroyAutoHint();
        }
    }
    // Tested after the events, so an arrow made in this frame already moves in it and one just
    // removed is left alone.
    if (arrow_.Get()) {
        shown_seconds_ += engine::Time::DeltaTime();
        Animate();
    }
}

void AutoHintSystem::ShowHint(SolitaireBoard& board) {
    DestroyAutoHint();
    last_hint = cardtable::assist::FindIdleHint(board.Snapshot());
    using Kind = cardtable::assist::IdleHint::Kind;
    std::vector<engine::Object*> pointed;
    const int columns = static_cast<int>(board.normal_stacks.size());
    if (last_hint.kind == Kind::kMove && last_hint.move.from >= 0 &&
        last_hint.move.from < columns) {
        const NormalStack* source = board.normal_stacks[last_hint.move.from];
        const int size = static_cast<int>(source->current_pokers.size());
        // The marked cards run from run_start to the end of the column. With 8 cards and run_start
        // 5 they are cards 5, 6 and 7, and the arrow goes under card 7, the last one in `pointed`.
        for (int i = std::max(0, last_hint.move.run_start); i < size; ++i) {
            pointed.push_back(source->current_pokers[i]->GetObject());
        }
    } else if (last_hint.kind == Kind::kEmptyColumn && last_hint.column >= 0 &&
               last_hint.column < columns) {
        pointed.push_back(board.normal_stacks[last_hint.column]->GetObject());
    } else if (last_hint.kind == Kind::kStock && board.next_stack &&
               !board.next_stack->current_pokers.empty()) {
        pointed.push_back(board.next_stack->current_pokers.back()->GetObject());
    }
    // The timer has already begun a show by now, so it is told to end it when there is nothing to
    // point at. last_hint keeps the search result even so.
    if (pointed.empty()) {
        timer.FinishShow();
        return;
    }
    engine::Object* arrow =
        cardtable::playaids::HintTemplate("normal_poker_hint_arrow.prefab", GetObject());
    if (arrow) {
        arrow->SetName(kArrowName);
    } else {
        arrow = engine::Object::Create(kArrowName, GetObject());
        arrow->Rect().SetSizeDelta({80, 80});
        auto* image = arrow->AddComponent<engine::Image>();
        image->raycast_target = false;
        // The play-screen arrow points left; turned a quarter clockwise it
        // points up at the card. Without the sprite a plain marker stands in.
        image->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite("arrow_left.png"));
        if (image->sprite) arrow->Rect().SetRotationZ(-90);
        image->SetColor({1, 0.85f, 0.2f, 1});
    }
    // Animate fades the arrow through this group, so an arrow that came without one gets it here.
    if (!arrow->GetComponent<engine::CanvasGroup>()) arrow->AddComponent<engine::CanvasGroup>();
    // The rest position is taken once, in world space, so the arrow does not follow a card that
    // moves later.
    arrow_rest_ = pointed.back()->Rect().WorldPosition() - engine::Vec2{0, kArrowBelow};
    arrow->Rect().SetWorldPosition(arrow_rest_);
    arrow_ = arrow->GetHandle();
    for (engine::Object* object : pointed) targets_.push_back(object->GetHandle());
    shown_seconds_ = 0;
}

void AutoHintSystem::Animate() {
    engine::Object* arrow = arrow_.Get();
    if (!arrow) return;
    const float t = shown_seconds_;
    // An empty glows_ means that this show has not made its glows yet, so they are made once, in
    // the first frame at or past 0.15 seconds. A card destroyed since ShowHint is skipped.
    if (t >= kSettleSeconds && glows_.empty()) {
        for (const auto& target : targets_) {
            engine::Object* object = target.Get();
            if (!object) continue;
            engine::Object* glow =
                cardtable::playaids::HintTemplate("normal_poker_poker_front.prefab", object);
            const bool templated = glow != nullptr;
            if (glow) {
                glow->SetName(kGlowName);
            } else {
                glow = engine::Object::Create(kGlowName, object);
                auto* image = glow->AddComponent<engine::Image>();
                image->raycast_target = false;
                image->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite("highlight.png"));
                if (image->sprite) {
                    image->SetType(engine::ImageType::Sliced);
                    image->SetColor({1, 0.9f, 0.4f, 1});
                } else {
                    image->SetColor({1, 1, 0.6f, 1});
                }
            }
            // A screen piece frames the card from just outside it; the
            // stand-in covers it.
            const float frame = templated ? 30.0f : 0.0f;
            // With the anchors on the card's corners, the size delta is added to the card's own
            // size: a frame of 30 makes the glow 30 units wider and taller, and 0 matches the
            // card.
            glow->Rect().SetAnchorMin({0, 0});
            glow->Rect().SetAnchorMax({1, 1});
            glow->Rect().SetSizeDelta({frame, frame});
            glow->Rect().SetAnchoredPosition({0, 0});
            auto* fade = glow->GetComponent<engine::CanvasGroup>();
            if (!fade) fade = glow->AddComponent<engine::CanvasGroup>();
            fade->SetAlpha(0);
            glows_.push_back(glow->GetHandle());
        }
    }
    // Each pulse: half a second down with the glow rising to 0.8, half a
    // second back with it sinking to 0.4; then the arrow fades.
    const float pulse_time = t - kSettleSeconds;
    float swing = 0;
    float glow_alpha = 0;
    // At t = 0.40, pulse_time is 0.25 and k is 0.5, so the arrow is 25 units down and the glow is
    // at 0.4. One second later the pulse starts from 0.4 instead of 0, and the glow stands at 0.6.
    // Before the settle time neither branch runs, so the arrow rests and the glow stays at 0.
    if (pulse_time >= 0 && pulse_time < kPulses) {
        const float phase = pulse_time - std::floor(pulse_time);
        const bool first = pulse_time < 1.0f;
        if (phase < 0.5f) {
            const float k = phase / 0.5f;
            swing = k;
            glow_alpha = (first ? 0.0f : 0.4f) + ((0.8f - (first ? 0.0f : 0.4f)) * k);
        } else {
            const float k = (phase - 0.5f) / 0.5f;
            swing = 1 - k;
            glow_alpha = 0.8f - (0.4f * k);
        }
    } else if (pulse_time >= kPulses) {
        // Reached 5.15 seconds into the show, with swing at 0 and the arrow back at rest. Over the
        // next 0.2 seconds its alpha goes from 1 to 0.8, and it stays there until the hint is
        // removed.
        glow_alpha = 0.4f;
        const float fade = std::min(1.0f, (pulse_time - kPulses) / 0.2f);
        if (auto* group = arrow->GetComponent<engine::CanvasGroup>()) {
            group->SetAlpha(1 - (0.2f * fade));
        }
    }
    // Offset from the fixed rest position, not from the current one, so uneven frame times cannot
    // make the arrow drift.
    arrow->Rect().SetWorldPosition(arrow_rest_ - engine::Vec2{0, kArrowSwing * swing});
    for (const auto& glow : glows_) {
        if (engine::Object* object = glow.Get()) {
            if (auto* group = object->GetComponent<engine::CanvasGroup>()) {
                group->SetAlpha(glow_alpha);
            }
        }
    }
}

// Clearing glows_ matters beyond tidiness, since Animate makes new glows only while that list is
// empty. With no hint up there is nothing to destroy, so callers need no check first.
void AutoHintSystem::DestroyAutoHint() {
    if (engine::Object* arrow = arrow_.Get()) engine::Object::Destroy(arrow);
    for (const auto& glow : glows_) {
        if (engine::Object* object = glow.Get()) engine::Object::Destroy(object);
    }
    arrow_ = {};
    glows_.clear();
    targets_.clear();
    shown_seconds_ = 0;
}
