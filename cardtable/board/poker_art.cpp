/*
 * Supplies card pictures through replaceable callbacks and builds the default face from named
 * sprites. MakeDefaultFront takes its lookup as an argument, so it does not depend on the shared
 * art that Current returns. Missing sprites do not stop it: the face object and its parts are
 * still created.
 */
#include "cardtable/board/poker_art.h"

#include <string>

#include "cardtable/rules/card.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "framework/assets/sprite_helper.h"

PokerArt& PokerArt::Current() {
    static PokerArt art;
    return art;
}

void PokerArt::UseLoadedBundles() {
    PokerArt& art = Current();
    art.find_sprite = [](std::string_view name) {
        return Halcyra::Helpers::SpriteHelper::GetSprite(name);
    };
    art.back_sprite = [] {
        return Halcyra::Helpers::SpriteHelper::GetSprite("poker_backgrounds/1.png");
    };
}

namespace {

// Indexed by suit - 1, so the order must match the suit numbers, with 2 and 4 red.
constexpr const char* kSuitNames[] = {"Spade", "Heart", "Club", "Diamond"};
constexpr const char* kCourtLetters[] = {"j", "q", "k"};

// Places an image given in card pixels from the top-left (x, y, w, h) on a
// 165 x 229 card centred on its pivot.
engine::Image* AddPart(engine::Object* face, std::string_view name,
                       std::shared_ptr<const engine::Sprite> sprite, float x, float y, float w,
                       float h) {
    engine::Object* part = engine::Object::Create(name, face);
    auto& rect = part->Rect();
    rect.SetSizeDelta({w, h});
    // Converts a top-left corner with y down into a centre offset with y up. The small suit at
    // 117, 9 sized 40 x 40 lands at 54.5, 85.5.
    rect.SetAnchoredPosition({x + w / 2 - 165.0f / 2, 229.0f / 2 - (y + h / 2)});
    auto* image = part->AddComponent<engine::Image>();
    image->SetSprite(std::move(sprite));
    // Parts take no pointer hits, which leaves them to the card.
    image->raycast_target = false;
    return image;
}

}  // namespace

engine::Object* PokerArt::MakeDefaultFront(const SpriteLookup& find_sprite, int value,
                                           engine::Object* parent) {
    using namespace cardtable::rules;
    // An invalid value falls back to suit 1, number 1, which keeps the table indexes in range.
    const int suit = IsCardValue(value) ? CardSuit(value) : 1;
    const int number = IsCardValue(value) ? CardNumber(value) : 1;
    const bool red = suit == 2 || suit == 4;
    auto find = [&](const std::string& name) -> std::shared_ptr<const engine::Sprite> {
        return find_sprite ? find_sprite(name) : nullptr;
    };
    engine::Object* face = engine::Object::Create("poker_front", parent);
    face->Rect().SetSizeDelta({165, 229});
    auto* card = face->AddComponent<engine::Image>();
    card->SetSprite(find("poker_front"));
    if (!card->sprite) card->SetColor({0.98f, 0.96f, 0.9f, 1});
    const std::string suit_name = kSuitNames[suit - 1];
    AddPart(face, "number", find((red ? "red_poker_" : "black_poker_") + std::to_string(number)), 3,
            5, 80, 58);
    AddPart(face, "suit_1", find(suit_name + "_s"), 117, 9, 40, 40);
    if (number <= 10) {
        AddPart(face, "suit_2", find(suit_name), 33, 104, 100, 100);
    } else {
        // Number 12 picks index 1, "q".
        const std::string letter = kCourtLetters[number - 11];
        auto panel = find(suit_name + "_" + letter);
        // Without a panel for the suit, such as "Heart_q", the one shared by its colour, "red_q",
        // is used.
        if (!panel) panel = find((red ? "red_" : "black_") + letter);
        AddPart(face, "figure", panel, 12, 72, 141, 148);
    }
    return face;
}
