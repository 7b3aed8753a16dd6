#pragma once
// SpriteHelper: one shared sprite per loaded image.
//
// Bundles hand out decoded images; a sprite draws the asset's own pixels
// (never a copy), and the renderer keys its textures on them. Lookups by name
// share one sprite for as long as someone holds it and its image asset is
// still the one the bundles serve, so 104 card backs are one sprite, one
// picture and one texture.

#include <memory>
#include <string_view>

#include "engine/render/sprite.h"

namespace Halcyra::Helpers {

class SpriteHelper {
public:
    // The sprite of the image found by LoaderHelper::GetAssetByBroad, with its
    // sidecar border and pivot; null when there is no such image.
    static std::shared_ptr<const engine::Sprite> GetSprite(std::string_view name);
    // Forgets every cached sprite (holders keep theirs).
    static void Clear();
};

}  // namespace Halcyra::Helpers
