#pragma once
// PokerArt: where a card's pictures come from.
//
// The theme system (card backs, face sets) sits above the card table, so a
// card asks this seam for its back picture and its face object. The default
// face is composed from the sprites of a face set by name (the rank index,
// the small and large suit, the court panels) at the positions the face sets
// are drawn for; with no sprite source at all a card still shows a plain
// face and back, so a board plays without any art loaded.

#include <functional>
#include <memory>
#include <string_view>

namespace engine {
class Object;
struct Sprite;
}  // namespace engine

struct PokerArt {
    using SpriteLookup = std::function<std::shared_ptr<const engine::Sprite>(std::string_view)>;

    // Face-set sprites by name ("poker_front", "black_poker_1", "Spade_s", ...).
    SpriteLookup find_sprite;
    // The current card back (null: a plain coloured back).
    std::function<std::shared_ptr<const engine::Sprite>()> back_sprite;
    // Builds the face of card `value` under `parent`; null keeps the default.
    std::function<engine::Object*(int value, engine::Object* parent)> make_front;

    // Process-wide art used by every pile (main thread only).
    static PokerArt& Current();
    // Points the current art at the loaded bundles: face-set sprites by name
    // and the default card back, each shared through SpriteHelper.
    static void UseLoadedBundles();

    // The default face: the blank card, rank index, small suit, and the large
    // suit (ace to ten) or court panel (jack to king).
    static engine::Object* MakeDefaultFront(const SpriteLookup& find_sprite, int value,
                                            engine::Object* parent);
};
