#pragma once
// The shipped card art and a felt-covered canvas for the headless pictures of
// the board: the art bundles loaded and pointed at, the board object placed
// under a canvas over the felt and scaled to the design width as a play
// screen does, and everything given back afterwards.

#include <filesystem>
#include <string>

#include "cardtable/board/poker_art.h"
#include "engine/assets/bundles.h"
#include "engine/core/object.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "framework/assets/sprite_helper.h"

namespace fixture {

inline const std::filesystem::path kShipped =
    std::filesystem::path(VELMORA_BINARY_DIR) / "app/shipped";
// Ten columns 168.75 board units apart fill the 1080-unit design width.
inline constexpr float kBoardScale = 1080.0f / 1687.5f;

// Loads the card faces, backs and felt; false (with the bundle's name) when
// one is missing.
inline bool LoadShippedArt(std::string& missing) {
    for (const char* bundle : {"poker_fronts_001.assetbundle", "poker_backgrounds_1.assetbundle",
                               "play_backgrounds_1.assetbundle"}) {
        if (!engine::Bundles().LoadFromFile(kShipped / bundle)) {
            missing = bundle;
            return false;
        }
    }
    // The same wiring the game makes at start-up.
    PokerArt::UseLoadedBundles();
    return true;
}

// A canvas with the felt, and the board object over it; returns the felt.
inline engine::Image* PlaceOnFelt(engine::Object* board_object) {
    engine::Object* canvas = engine::Object::Create("play_canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    engine::Object* table = engine::Object::Create("play_background", canvas);
    table->Rect().StretchToParent();
    auto* felt = table->AddComponent<engine::Image>();
    felt->SetSprite(Halcyra::Helpers::SpriteHelper::GetSprite("play_backgrounds/1.png"));
    board_object->SetParent(canvas, false);
    board_object->Rect().StretchToParent();
    board_object->Rect().SetLocalScale({kBoardScale, kBoardScale, 1});
    return felt;
}

inline void UnloadShippedArt() {
    engine::TweenManager::Reset();
    PokerArt::Current() = PokerArt();
    Halcyra::Helpers::SpriteHelper::Clear();
    engine::Bundles().UnloadAll(true);
}

}  // namespace fixture
